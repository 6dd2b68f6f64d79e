#pragma once
// The board controller every board scene runs: deal, lift and drop, completion and reward,
// undo, boosts, switches and skins. The twelve controllers (vessel1 ... vessel14) are this one
// board with their own profile; the early boards add a few visible mechanics on top
// (board/EarlyBoards.h).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdPlacements.h"
#include "core/Analysis.h"
#include "board/BoardProfile.h"
#include "board/BoardUi.h"
#include "core/BoardState.h"
#include "core/Deal.h"
#include "core/MoveList.h"
#include "core/Rules.h"
#include "core/Tuning.h"
#include "common/ButtonNote.h"
#include "platform/calendar.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/widgets.h"
#include "platform/words.h"
#include "profile/DailyShare.h"

namespace bowlful {

// Debug-log lines for what a won board refuses.
inline constexpr const char* kWonTapLog = "The level is won; a tap on a bowl changes nothing now";
inline constexpr const char* kWonUndoLog = "The level is won; undo changes nothing now";
inline constexpr const char* kRewardPaidLog = "The level's reward was paid already; nothing more is paid";
inline constexpr const char* kPracticeWonLog = "Practice board won; nothing is paid or recorded";
inline constexpr const char* kReplayTapLog = "A replay is playing; the board takes no taps until it ends";
// Told over the game when a replay's moves break the rules on its board; {} says where.
inline constexpr const char* kReplayRefusedNotice = platform::english("This replay breaks the rules: {}");
// Debug-log line when the balls of a bowl did not show a move's position and were laid out anew.
inline std::string bowlRepairedLog(int bowl) {
    return "Bowl " + std::to_string(bowl) + " did not show the board's position; its balls are laid out anew";
}

class Board : public platform::Script, public AdPlacements {
public:
    using BallList = std::vector<platform::GameObject*>;

    // One accepted drop: the ball went from bowl bowlLast onto bowl bowlNew.
    struct LastMove {
        int bowlNew;
        int bowlLast;
        LastMove(int newBowl, int lastBowl) : bowlNew(newBowl), bowlLast(lastBowl) {}
    };

    explicit Board(const BoardProfile& profile);

    const BoardProfile& profile() const { return profile_; }

    // --- the scene's parts ---
    // The scene's parts (board/BoardUi.h, which says their lifetime) and the board's shape:
    // given by the scene builder before the board wakes, never written after.
    void attach(BoardUi parts, int colours) {
        ui = std::move(parts);
        Rmax = colours;
        nBow = profile_.nBow();
    }
    BoardUi ui;
    int Rmax = 0;  // colours: the scene's, or the board's own where its profile fixes them
    int nBow = 0;  // bowl slots, the extra bowl's included

    // --- lifecycle ---
    void Awake() override;
    void Start() override;
    void Update() override;
    // While a deal's check or the analysis thinks, or the gift meter fills.
    bool busy() const override;
    // The completion card's gift meter still has a way to fill.
    bool giftMeterFilling() const { return isCompleted && currentScore < 100 && currentScore <= giftMeterAfterWin(); }
    void OnDestroy() override;

    // --- deal ---
    // Deals the level: at once when this run dealt it before, else the first slice of its
    // check now and the rest over the next frames (dealing() meanwhile).
    void CreatBall();
    bool dealing() const { return deal_.has_value(); }
    // Positions the deal's check has examined so far, while it is dealing (0 after).
    long dealPositionsExamined() const { return deal_ ? deal_->examined() : 0; }
    // Finishes a deal still being checked (the runner and tests, which need the board at once).
    void dealNow();
    // Places and colours ball i of a bowl with the colour the deal drew for it.
    void FillBowl(const std::string& bowlName, BallList& list, int i, platform::GameObject* grid, int colour);

    // --- moves ---
    void Bowl(int indx);
    // Shows the top ball of bll lifted to the anchor position `pose`.
    void upBallselect(BallList& bll, platform::Vec3 pose);
    // List index of the top ball of a bowl's list (its last: lists run bottom-up); -1 when empty.
    int posMax(const BallList& bll) const;
    // The drop the state has accepted, from bowl `from` onto bowl `table`: the board names the
    // bowl when it held balls already, and the ball falls onto it (present()).
    void moveBall(int from, int table);
    void removeRigidboyd();

    // --- completion and advance ---
    void validBall();
    void funcValidBall(int ind, BallList& ball, const std::string& bowl);
    void LevelCompleted();
    // The gift meter with the share of the win on the board (1 or more: full).
    float giftMeterAfterWin() const { return score + reward / 100; }
    void NextLevel();
    void NextLivel();
    void ReloadLevel();
    static bool isMultipleof2(int n);  // n >= 0 and a multiple of 5
    static bool isMultipleof5(int n);  // n >= 0 and a multiple of 8

    // --- undo ---
    // Takes the newest move back: the ball goes home, and the undo counts as an attempt.
    void UndoMoveBall();

    // --- boosts, switches, skins ---
    void AddBowl();
    void AddCoins();
    void GifGolde();
    void AdClose() override;
    void ButtonDelay();
    void Clicksound();
    void ClickVibrate();
    void IsSound();
    void IsVibrate();
    void changeBall();
    void changeBowl();
    void changeBackground();

    // --- hints ---
    void ShowHint();
    // Coins a hint costs on this level: nothing on the first levels.
    int hintPrice() const;
    // The balls on the board as the rules see them; a lifted ball is on top of its bowl.
    const rules::Position& position() const { return state_.position; }
    // The position, the lifted ball and the history of positions.
    const BoardState& state() const { return state_; }
    // Puts the board into the position the text describes (BoardState.h), as a deal would: the
    // history cleared, no move counted, the analysis and par starting from it. The extra bowl
    // is granted when the text opens it. Returns what is wrong with the text, or why this
    // board cannot take it, and then changes nothing; empty when loaded.
    std::string load(const std::string& desc);
    // The position read from the scene: each slot's balls by height, as the physics has them (a
    // lifted ball on top of its bowl); it must always equal position().
    rules::Position positionByHeight() const;
    // The balls bowl k's slot holds, as they lie by height from the bottom up (a lifted ball
    // last). A ball that has left the slot's cell sideways lies in no bowl.
    BallList ballsBottomUp(int bowl) const;
    // Every bowl's ball objects, from the bottom up as the state holds their colours (LsBall),
    // for readers that look at the balls themselves: their pictures, marks and bodies.
    const std::vector<BallList>& ballLists() const { return LsBall; }

    // The board as a reader sees it: the runner's dump, the page and the tests read this.
    struct Snapshot {
        struct Ball {
            std::string tag;
            std::string sprite;  // the sprite it wears, "" for none
            int symbol = 0;      // the colour-blind mark drawn on it, 0 for none
            platform::Vec3 at;     // where its body is
            platform::Vec3 drawn;  // where it is drawn
        };
        struct Slot {
            std::string sprite;       // the bowl's picture
            platform::Vec3 offset;    // drawn minus laid-out position (a shake)
        };
        std::string controller;
        int level = 0;
        int levelCurrent = 0;
        std::string position;  // the text form, lifted ball marked
        std::vector<std::vector<Ball>> balls;     // per bowl, from the bottom up
        std::vector<std::optional<Slot>> slots;   // per bowl; empty where the scene has no slot
        std::optional<int> lifted;
        int nTable = 0;
        int numUndo = -1;
        int undoBudget = 0;
        float moves = 0;   // the move counter: every drop attempt and every undo
        float reward = 0;  // the level's reward, once it is won (tenfold after the gift)
        float savedProgress = 0;  // the gift meter's progress saved before this level
        std::string ballSheet;    // the sheet the balls wear
        bool completed = false;
        bool extraBowlOpen = false;
        bool isAdWatched = false, isAdWatchedUndo = false, isAdWatchedCoins = false, isAdWatchedGift = false;
        bool rewardedLoaded = false, rewardedShowing = false, interstitialLoaded = false, interstitialShown = false,
             bannerLoaded = false;
        bool panelShown = false;
        float panelOpacity = 0;  // to a hundredth; 0 while hidden
        bool panelTakesPresses = false;  // shown, faded in and past its first half second
        bool giftButtonShown = false;
        std::optional<std::string> percentText;  // txtPru
        std::optional<std::string> rewardText;   // PanelCoins
        bool dealing = false;
        int par = 0;  // 0 until known
        std::optional<rules::Move> hint;
        std::optional<rules::Move> hintShown;
        bool deadEnd = false;
        bool extraBowlWouldSave = false;
        std::optional<std::string> parText;
        std::optional<std::string> deadEndText;  // while the notice shows
        std::optional<std::string> daily;        // the day of the daily puzzle on the board
        bool practice = false;                   // pays and records nothing
        std::string replay;  // "" none, "playing", "finished", or "refused: " and why
    };
    Snapshot snapshot() const;
    const Analysis& analysis() const { return analysis_; }
    // Works out the hint, the dead end and par now instead of over the next frames.
    void thinkNow();
    // The hint on show (from, to), if any.
    std::optional<rules::Move> shownHint() const { return shownHint_; }

    // Shown on the board's level label: "LEVEL 12".
    platform::Text* levelLabel() const;

    // The grid's columns, spacing and padding for the extra bowl (the phone column's layout).
    void applyExtraBowlLayout();
    // The puzzle of the day this board plays (profile/Daily.h), or nullopt on a level: the
    // board deals the day's board, and a win records the day instead of advancing a level.
    std::optional<platform::Date> dailyDate() const { return daily_; }
    // A practice board (platform::SceneArgs::practice): plays, pays and records nothing.
    bool practice() const { return practice_; }
    // A replay is playing its moves back; the board takes no input until it ends.
    bool replaying() const { return replayState_ == "playing"; }
    // The card's Share: the win's text to the player's share sheet or clipboard.
    void ShareDailyWin();

protected:
    std::vector<BallList> LsBall;  // entry k: bowl k's ball objects (the early boards name them)

    // Early boards: the scene switch made when the board is created.
    void runEntryCheck();
    void checkedLevel();
    // The body of a tap on bowl a, shared by every board: the state knows the bowl by its number.
    void tapBowl(int a);
    // The extra bowl: the grid's new layout and the slot "Bowl0".
    virtual void grantExtraBowl();
    // Early boards with re-placing do their frame step here (between meter and skin check).
    virtual void afterGiftMeter() {}

    // Binds every bowl slot's click to its tap handler.
    virtual void bindBowlTaps();
    // Lets every bowl slot be dragged from: its ball carried to another bowl (Board.cpp).
    void bindBowlDrags();
    platform::GameObject* dragFrom(platform::GameObject& slot);
    void dragEnded(platform::GameObject& slot, platform::GameObject* over);

private:
    // --- play state ---
    // Written only by the board; readers outside it use snapshot(), state() or ballLists().
    // The position itself is the state (state_); these keep the names the board has always
    // had and are rewritten from it after every change: UndoMove and numUndo from its history,
    // upBall and nTable from its lifted ball; LsBall (above) holds each bowl's ball objects
    // from the bottom up, as the state holds their colours.
    std::vector<LastMove> UndoMove;
    std::vector<int> nuball;
    int nTable = 0;
    int maxBall = 0;
    std::vector<bool> isb;
    std::vector<bool> Onisb;
    bool upBall = false;
    bool isCompleted = false;
    bool isAdBow = false;
    int numUndo = -1;
    platform::GameObject* ballSelct = nullptr;
    platform::Rigidbody* rig = nullptr;
    int level = 0;
    int levelCurrent = 0;
    int Nundo = tuning::kUndoBudget;
    float currentScore = 0;
    float score = 0;
    float scorLevel = 0;  // the move counter: every drop attempt and every undo count
    float reward = 0;     // the reward the win earned (the tiers over scorLevel), 0 until won
    int idBow = 0;
    std::string strBall;   // the sheet the balls wear (read back under the prefix rule)
    std::string strBall2;  // the sheet last applied by changeBall; empty at start
    std::string strBack;

    DealShape dealShape() const;
    // What the deal is drawn from: the level, or the day of the daily puzzle.
    int dealKey() const;
    // The daily puzzle's win: the day recorded and its reward owed, in one commit.
    void recordDailyWin();
    // Writes the meter with the win's share, inside the win's commit.
    void storeGiftMeter() const;
    // The deal's check is done: the balls take its colours and the analysis starts.
    void dealChecked();
    // Runs this frame's slice of the deal's check, unless it has run already (the board's start
    // and its first update come in the same frame); true once the deal is final.
    bool sliceDeal();
    void placeDeal(const DealPlan& plan);
    // Par, once known, goes into the run's notes on the level for a retry.
    void noteParOnce();
    // The position changed: the analysis starts over, the hint goes away.
    void positionChanged();
    void showHintMarks();
    void setHintWanted(bool wanted);
    void hideHint();
    void updateDeadEndNotice();
    void clickSound();
    void setUndoLabel();
    void refuseDrop(int table);
    // Where a ball let go over a bowl's anchor starts its fall.
    platform::Vec3 dropPoint(const BallList& bowl, const platform::GameObject* ball, platform::Vec3 anchor) const;
    // The state changed: the board's old names follow it.
    void namesFromState();
    // --- the presenter ---
    // What a change of the state animates; the presenter places everything else from the state.
    struct Change {
        std::optional<rules::Move> travelled;  // the ball that went from bowl to bowl
        bool liftedGoesHome = false;  // a hovering ball put down glides back to its rest instead of falling
        bool newPosition = false;     // a position of its own (a load): the bowls that differ are laid out
    };
    // Every change of the state ends here (a tap, an undo, a load, the extra bowl): the ball
    // that travelled falls onto its new bowl, every bowl whose balls differ from the state is
    // laid out anew from it, the state's lifted ball hovers and the board's old names follow.
    void present(const Change& change);
    void present() { present(Change{}); }
    // Bowl k's ball objects wear the state's colours from the bottom up, each a child of its slot.
    bool bowlShowsState(int bowl) const;
    // Lays those bowls out from the state with the balls they hold between them: coloured anew,
    // put into their slots, glided to rest and let settle.
    void layOut(const std::vector<int>& bowls);
    platform::Vec3 anchorOf(int bowl) const;
    // Gives a ball the tag and sprite of colour c.
    void paintBall(platform::GameObject* ball, int c);
    // The sheet of that name, or the default one when the game does not have it.
    struct BallSheet {
        std::string name;  // the sheet the balls really wear
        std::vector<const platform::Sprite*> sprites;
    };
    BallSheet loadBallSheet(const std::string& name) const;
    const std::string& slotName(int bowl) const { return slotNames_[static_cast<size_t>(bowl)]; }

    const BoardProfile& profile_;
    std::vector<std::string> slotNames_;
    mutable std::string reportedSheet_;  // a missing ball sheet already logged
    Analysis analysis_;
    std::optional<FairDeal> deal_;            // the deal while its check runs
    long long dealSlicedFrame_ = -1;          // the engine frame whose slice of the check has run
    bool rewardPaid_ = false;                 // Next has paid the level's reward into the wallet
    bool hintWanted_ = false;                 // pressed; shows once the analysis has it
    int hintsShown_ = 0;                      // hints paid for and shown on this board
    std::optional<daily::Result> dailyWin_;   // the daily puzzle won here, as its share text tells it
    std::optional<rules::Move> shownHint_;
    platform::Vec3 liftedFrom_;  // where the lifted ball rested, relative to its slot
    BoardState state_;
    // Where the ball of each layer rests in its slot, as the scene built them (0: the floor).
    std::vector<platform::Vec3> restAt_;
    bool positionLoaded_ = false;  // load() put the board into a position of its own: no par to note
    std::optional<platform::Date> daily_;  // the day of the daily puzzle, read from its scene's load as the board wakes
    // --- practice and replays (the scene's load asks for them) ---
    // Once dealt: the position and the replay the load asked for.
    void startAsked();
    void beginReplay(const std::string& moveList);
    void replayStep();
    bool practice_ = false;
    std::optional<int> practiceLevel_;  // the level a practice board deals, when not the one in play
    moves::MoveList replaySteps_;
    std::size_t replayNext_ = 0;
    std::string replayState_;  // as the snapshot's replay
};

// The eight list-of-lists controllers: the board with their own profile.
#define BOWLFUL_LIST_BOARD(n)                                              \
    class vessel##n : public Board {                                       \
    public:                                                                \
        vessel##n() : Board(*findProfile("Level" #n)) {}                   \
    };
BOWLFUL_LIST_BOARD(7)
BOWLFUL_LIST_BOARD(8)
BOWLFUL_LIST_BOARD(9)
BOWLFUL_LIST_BOARD(10)
BOWLFUL_LIST_BOARD(11)
BOWLFUL_LIST_BOARD(12)
BOWLFUL_LIST_BOARD(13)
BOWLFUL_LIST_BOARD(14)
#undef BOWLFUL_LIST_BOARD

}  // namespace bowlful
