#include "board/Board.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "board/ChildSlots.h"
#include "board/DealBook.h"
#include "core/Deal.h"
#include "core/MoveList.h"
#include "core/Tuning.h"
#include "common/ButtonExtension.h"
#include "platform/focus.h"
#include "platform/motion.h"
#include "platform/pointer.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Daily.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/Milestones.h"
#include "profile/Statistics.h"
#include "profile/StoredValues.h"

namespace bowlful {

using platform::GameObject;
using platform::Log;
using platform::PlayerPrefs;
using platform::Vec3;

namespace {

platform::Rigidbody* bodyOf(GameObject* ball) { return ball->get<platform::Rigidbody>(); }

void freeze(GameObject* ball) {
    if (auto* b = bodyOf(ball)) b->setKinematic(true);
}

void release(GameObject* ball) {
    if (auto* b = bodyOf(ball)) b->setKinematic(false);
}

// Shortest decimal form of a reward: 35 shows as 35, 350 as 350.
std::string shortest(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// A bowl's balls from the bottom up: by height, as they lie in the bowl.
Board::BallList bottomUp(Board::BallList balls) {
    std::stable_sort(balls.begin(), balls.end(),
                     [](const GameObject* a, const GameObject* b) { return a->position().y < b->position().y; });
    return balls;
}

rules::BowlTags tagsOf(const Board::BallList& balls) {
    rules::BowlTags tags;
    for (const GameObject* ball : balls) tags.push_back(ball->tag);
    return tags;
}

void setChildActive(platform::Button* button, platform::ChildSlot child, bool active) {
    if (!button) return;
    if (GameObject* c = button->gameObject().child(child)) c->SetActive(active);
}

}  // namespace

Board::Board(const BoardProfile& profile) : profile_(profile), analysis_(tuning::kSolverStatesPerPosition) {
    LsBall.resize(static_cast<size_t>(profile.nBow()));
    state_.position.bowls.resize(static_cast<size_t>(profile.nBow()));
    for (int k = 0; k <= profile.N; ++k) slotNames_.push_back("Bowl" + std::to_string(k));
    if (profile.design == BoardDesign::Early) {
        // The early boards keep fixed-size arrays from construction on.
        nuball.assign(7, 0);
        isb.assign(static_cast<size_t>(profile.nBow()), false);
        Onisb.assign(static_cast<size_t>(profile.nBow()), false);
    }
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Board::Awake() {
    InitializeAds();
    level = storedLevel();
    levelCurrent = storedLevelCurrent();
    daily_ = daily::dayAskedOf(gameObject().scene());
    const platform::SceneArgs& asked = gameObject().scene().args();
    practice_ = asked.practice;
    if (practice_ && asked.level) practiceLevel_ = asked.level;
    // A practice board plays what the link asked for, whatever level is in play.
    if (!practice_) runEntryCheck();
}

void Board::runEntryCheck() {
    switch (profile_.entryCheck) {
        case EntryCheck::None:
            return;
        case EntryCheck::RouteSavedLevel:
            if (levelCurrent != 1) checkedLevel();
            return;
        case EntryCheck::BackToFirstUnlessSecond:
            if (levelCurrent == 1 && level != 2) platform::loadScene("Level1");
            return;
        case EntryCheck::BackUnlessThird:
        case EntryCheck::BackUnlessPastFourth: {
            const bool stay = profile_.entryCheck == EntryCheck::BackUnlessThird ? level == 3 : level > 4;
            if (stay) return;
            if (levelCurrent == 2)
                platform::loadScene("Level2");
            else if (levelCurrent == 1)
                platform::loadScene("Level1");
            return;
        }
    }
}

void Board::checkedLevel() {
    // A returning player goes on to the board of the saved level; nothing is written.
    platform::loadScene(sceneForLevel(levelCurrent));
}

void Board::Start() {
    RequestAdsAtStart();
    const bool early = profile_.design == BoardDesign::Early;
    if (!early) {
        nuball.assign(static_cast<size_t>(std::max(Rmax, 0)), 0);
        isb.assign(static_cast<size_t>(nBow), false);
        Onisb.assign(static_cast<size_t>(nBow), false);
    } else {
        std::fill(Onisb.begin(), Onisb.end(), false);
    }
    isAdBow = false;
    forgetPendingReward(RewardKind::ExtraBowl);
    setChildActive(ui.btnSound, slots::kSwitchOffMark, !storedSwitchOn(keys::kIsSound));
    setChildActive(ui.btnVibrate, slots::kSwitchOffMark, !storedSwitchOn(keys::kIsVibrate));
    if (platform::Text* label = levelLabel()) {
        if (!gameObject().scene().args().replay.empty())
            label->say("REPLAY");
        else if (practice_ && (daily_ || practiceLevel_))
            label->say("PRACTICE {}", {daily_ ? platform::dateText(*daily_) : std::to_string(*practiceLevel_)});
        else if (practice_)
            label->say("PRACTICE");
        else if (daily_)
            label->say("DAILY {}", {platform::dateText(*daily_)});
        else
            label->say("LEVEL {}", {std::to_string(levelCurrent)});
    }
    score = storedScore();
    currentScore = score;
    // A game that ended on the completion panel (or left it by the restart button) still owes
    // the reward it showed.
    if (Game::Instance) Game::Instance->PayPendingReward();

    if (ui.buttonGift) ui.buttonGift->addListener([this] { GifGolde(); });
    if (ui.addBowl) ui.addBowl->addListener([this] { AddBowl(); });
    if (ui.btnUndo) ui.btnUndo->addListener([this] { UndoMoveBall(); });
    if (ui.btnSound) ui.btnSound->addListener([this] { Clicksound(); });
    if (ui.btnVibrate) ui.btnVibrate->addListener([this] { ClickVibrate(); });
    if (ui.addCoins) ui.addCoins->addListener([this] { AddCoins(); });
    if (ui.btnHint) ui.btnHint->addListener([this] { ShowHint(); });

    UndoMove.clear();
    // Same storage for every board: the early boards' named lists refer into it.
    for (auto& list : LsBall) list.clear();
    state_.start(rules::Position{std::vector<rules::BowlTags>(LsBall.size()), false});
    namesFromState();
    if (!early) Log::write("Count = " + std::to_string(LsBall.size()));
    // The scene stacks each filled bowl's balls from the floor; a loaded position stacks its
    // balls the same way, in any bowl.
    restAt_.clear();
    for (int c = 0; ui.Scrollview && c < ui.Scrollview->childCount(); ++c)
        for (int i = 2; i < ui.Scrollview->child(c)->childCount(); ++i)
            if (static_cast<size_t>(i - 2) >= restAt_.size()) restAt_.push_back(ui.Scrollview->child(c)->child(i)->localPosition());
    bindBowlTaps();
    bindBowlDrags();
    if (profile_.boardRmax) Rmax = *profile_.boardRmax;
    hideHint();
    // A board the entry check sent the player on from never shows: the next one deals.
    if (!platform::sceneLoadPending()) CreatBall();
    updateDeadEndNotice();
    changeBackground();
    changeBowl();
    // The top bar shows the balance from the start, not only after a bonus.
    if (ui.CoinsText && Game::Instance) ui.CoinsText->text = std::to_string(Game::Instance->Coins);
}

void Board::bindBowlTaps() {
    for (int i = 0; i < nBow; ++i) {
        GameObject* slot = ui.Scrollview->child(i);
        if (!slot) continue;
        if (auto* button = slot->get<platform::Button>())
            ButtonExtension::AddEventListener(*button, i, [this](int indx) { Bowl(indx); });
    }
}

bool Board::busy() const {
    return deal_ || replaying() || (!isCompleted && analysis_.thinking()) || giftMeterFilling();
}

void Board::Update() {
    // A deal whose check outlasted the first frame goes on behind the hidden bowls.
    if (deal_ && sliceDeal()) dealChecked();

    // Ad-ready badge: only while the extra bowl can still be had.
    setChildActive(ui.addBowl, slots::kAddBowlBadge, !isAdBow && RewardedAdLoaded());

    // Gift meter: fills at one meter per second up to the progress including this level, once
    // the card is there to watch it fill.
    const bool cardShown = !ui.Panellevelcompleted || platform::drawnOpacity(*ui.Panellevelcompleted) >= 1;
    if (cardShown && giftMeterFilling()) {
        currentScore += platform::Time::deltaTime();
        if (ui.Gift) ui.Gift->fillAmount = currentScore;
    }

    afterGiftMeter();

    // Hints and the lost-position notice are worked out a slice per frame, while there is
    // something left to work out.
    if (!isCompleted && analysis_.thinking()) {
        analysis_.step(tuning::kSolverStatesPerFrame);
        noteParOnce();
        updateDeadEndNotice();
        if (hintWanted_ && (analysis_.hint() || analysis_.deadEnd())) ShowHint();
    }

    if (strBall2 != PlayerPrefs::GetString(keys::kStrBall, keys::kStrBallDefault)) changeBall();
}

void Board::OnDestroy() { ReleaseAds(); }

platform::Text* Board::levelLabel() const {
    GameObject* label = gameObject().child(0);
    return label ? label->get<platform::Text>() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Deal

Board::BallSheet Board::loadBallSheet(const std::string& name) const {
    auto sheet = platform::Resources::loadAll(name);
    if (static_cast<int>(sheet.size()) >= Rmax + 1) return {name, std::move(sheet)};
    // A stored sheet name the game does not have: wear the default rather than nothing, and
    // say so once, not once per ball.
    if (name != reportedSheet_)
        Log::write("Ball sheet \"" + name + "\" is missing or too short; the balls wear \"" +
                   keys::kStrBallDefault + "\"");
    reportedSheet_ = name;
    return {keys::kStrBallDefault, platform::Resources::loadAll(keys::kStrBallDefault)};
}

DealShape Board::dealShape() const { return {Rmax, nBow, profile_.fillSequence}; }

int Board::dealKey() const { return daily_ ? daily::dealKey(*daily_) : practiceLevel_.value_or(levelCurrent); }

void Board::CreatBall() {
    // The colours come from the generator seeded with the level (a deal that cannot be won
    // without the extra bowl is dealt again from the same draws); the balls then take them.
    // A level dealt before in this run is known at once, its par too.
    if (const LevelNotes* known = DealBook::find(dealKey(), dealShape())) {
        placeDeal(known->plan);
        if (known->par > 0)
            analysis_.dealt(position(), known->parWay);
        else
            analysis_.dealt(position());
        startAsked();
        return;
    }
    deal_.emplace(dealKey(), dealShape());
    if (sliceDeal()) {
        dealChecked();
        return;
    }
    // The check goes on over the next frames; until it is done the bowls stay out of sight
    // and take no taps.
    if (ui.Scrollview) platform::holdHidden(*ui.Scrollview);
}

void Board::dealChecked() {
    const DealPlan& plan = deal_->plan();
    DealBook::addDeal(dealKey(), dealShape(), plan);
    if (plan.redeals > 0)
        Log::write((daily_ ? "The daily puzzle of " + platform::dateText(*daily_) : "Level " + std::to_string(dealKey())) +
                   " dealt again " + std::to_string(plan.redeals) +
                   " time(s): the first deal cannot be won without the extra bowl");
    placeDeal(plan);
    analysis_.dealt(position());
    const bool waited = ui.Scrollview && platform::drawnOpacity(*ui.Scrollview) < 1;
    if (waited) platform::fadeIn(*ui.Scrollview, 0, tuning::kDealRevealSeconds);
    deal_.reset();
    updateDeadEndNotice();
    startAsked();
}

bool Board::sliceDeal() {
    const long long frame = platform::Engine::exists() ? platform::Engine::current().frameCount() : -1;
    if (frame >= 0 && frame == dealSlicedFrame_) return false;
    dealSlicedFrame_ = frame;
    return deal_->step(kFairDealStatesPerFrame);
}

void Board::placeDeal(const DealPlan& plan) {
    for (size_t i = 0; i < plan.order.size(); ++i) {
        const rules::DealSlot slot = plan.order[i];
        FillBowl(slotName(slot.bowl), LsBall[static_cast<size_t>(slot.bowl)], slot.layer, ui.Scrollview, plan.colours[i]);
    }
    rules::Position dealt = plan.position;
    dealt.bowls.resize(LsBall.size());
    dealt.extraBowlOpen = isAdBow;
    state_.start(std::move(dealt));
    present();
}

void Board::dealNow() {
    if (deal_ && deal_->step(kFairDealSearchStates * kMaxDeals)) dealChecked();
}

void Board::noteParOnce() {
    // Par of a loaded position is not the level's.
    if (analysis_.par() <= 0 || positionLoaded_) return;
    const LevelNotes* notes = DealBook::find(dealKey(), dealShape());
    if (notes && notes->par == 0) DealBook::addPar(dealKey(), dealShape(), analysis_.parWay());
}

void Board::FillBowl(const std::string& bowlName, BallList& list, int i, GameObject* grid, int c) {
    const std::string sheetName = PlayerPrefs::GetString(keys::kStrBall, keys::kStrBallDefault);
    GameObject* slot = grid->find(bowlName);
    const BallSheet loaded = loadBallSheet(sheetName);
    // The name of what the balls wear, not of what the store asked for: a skin change reads the
    // colour back from it, and a fallback sheet is read back under its own name.
    strBall = loaded.name;
    const auto& sheet = loaded.sprites;
    GameObject* ball = slot->child(slots::kBowlFirstBall + i);
    ball->tag = std::to_string(c);
    if (auto* image = ball->get<platform::Image>())
        image->sprite = static_cast<size_t>(c) + 1 < sheet.size() ? sheet[static_cast<size_t>(c) + 1] : nullptr;
    nuball[static_cast<size_t>(c)] += 1;
    list.push_back(ball);
}

void Board::paintBall(GameObject* ball, int c) {
    const BallSheet loaded = loadBallSheet(PlayerPrefs::GetString(keys::kStrBall, keys::kStrBallDefault));
    strBall = loaded.name;
    ball->tag = std::to_string(c);
    if (auto* image = ball->get<platform::Image>())
        image->sprite = static_cast<size_t>(c) + 1 < loaded.sprites.size() ? loaded.sprites[static_cast<size_t>(c) + 1] : nullptr;
}

// ---------------------------------------------------------------------------------------
// Moves

void Board::clickSound() {
    if (storedSwitchOn(keys::kIsSound) && ui.FxClick) ui.FxClick->Play();
}

void Board::Bowl(int indx) {
    int a = indx + 1;
    if (a >= nBow) a = 0;
    tapBowl(a);
}

void Board::tapBowl(int a) {
    // Only a single finger plays; a second finger on the glass cancels the tap. Nothing is
    // there to tap before the deal lies in the bowls.
    if (platform::Input::touchCount() != 1 || deal_) return;
    if (replaying()) {
        Log::write(kReplayTapLog);
        return;
    }
    // A won board stays as the completion card shows it: its reward is settled.
    if (isCompleted) {
        Log::write(kWonTapLog);
        return;
    }
    hideHint();
    removeRigidboyd();
    const std::optional<int> from = state_.lifted;
    // The rules decide what the tap does; the balls then show it. A lift, a ball put back and a
    // refusal (the lifted ball falls home, the tapped bowl's top ball rises) are the state's
    // lifted ball changing, which the presenter shows.
    const BoardState::Tap what = state_.tap(a);
    switch (what) {
        case BoardState::Tap::Nothing:
            break;
        case BoardState::Tap::Lifted:
        case BoardState::Tap::PutBack:
            clickSound();
            break;
        case BoardState::Tap::Refused:
            // Every drop attempt counts, a refused one too.
            scorLevel += 1;
            refuseDrop(a);
            break;
        case BoardState::Tap::Dropped:
            scorLevel += 1;
            clickSound();  // a refused drop makes its own sound instead
            break;
    }
    if (what == BoardState::Tap::Dropped)
        moveBall(*from, a);
    else
        present();
    validBall();
}

// ---------------------------------------------------------------------------------------
// Dragging a ball
//
// A press on a bowl that moves on carries the bowl's ball under the finger: the same two taps
// as ever, through the slots' own buttons, so the rules see only taps. The first tap comes as
// the drag begins (none when a tap has lifted this bowl's ball already), the second at the
// release: on the bowl under the finger, or on this bowl again, which puts the ball back, when
// the finger comes up over no other bowl. Only the drawing follows the finger; the ball's body
// hovers over its bowl as a lifted ball does.

void Board::bindBowlDrags() {
    for (int i = 0; ui.Scrollview && i < ui.Scrollview->childCount(); ++i) {
        GameObject* slot = ui.Scrollview->child(i);
        if (!slot || !slot->get<platform::Button>()) continue;
        auto& drag = slot->add<platform::Draggable>();
        drag.onBegin = [this, slot] { return dragFrom(*slot); };
        drag.onEnd = [this, slot](GameObject* over) { dragEnded(*slot, over); };
    }
}

GameObject* Board::dragFrom(GameObject& slot) {
    if (platform::Input::touchCount() != 1) return nullptr;  // one finger plays, as for a tap
    if (!state_.lifted) {
        slot.get<platform::Button>()->click();
        if (!state_.lifted) return nullptr;  // nothing to lift here
    }
    // A ball lifted from another bowl stays where it hovers, and this press stays a tap.
    return ballSelct && ballSelct->parent() == &slot ? ballSelct : nullptr;
}

void Board::dragEnded(GameObject& slot, GameObject* over) {
    // Something took the lifted ball meanwhile (an undo): there is no second tap to make.
    if (!state_.lifted || !ballSelct || ballSelct->parent() != &slot) return;
    const bool otherBowl = over && over != &slot && over->parent() == ui.Scrollview;
    auto* target = otherBowl ? over->get<platform::Button>() : nullptr;
    if (target && target->click()) return;
    slot.get<platform::Button>()->click();
}

void Board::namesFromState() {
    UndoMove.clear();
    for (const BoardState::Step& step : state_.history) UndoMove.emplace_back(step.move.to, step.move.from);
    numUndo = static_cast<int>(UndoMove.size()) - 1;
    upBall = state_.lifted.has_value();
    // nTable keeps the last lifted bowl once the ball is down.
    if (state_.lifted) nTable = *state_.lifted;
}

int Board::posMax(const BallList& bll) const { return static_cast<int>(bll.size()) - 1; }

void Board::upBallselect(BallList& bll, Vec3 pose) {
    maxBall = posMax(bll);
    GameObject* ball = bll[static_cast<size_t>(maxBall)];
    liftedFrom_ = ball->localPosition();
    platform::glideTo(*ball, {pose.x, pose.y, 1});
    ballSelct = ball;
    rig = bodyOf(ball);
    if (rig) rig->setKinematic(true);
    upBall = true;
}

void Board::moveBall(int from, int table) {
    if (!LsBall[static_cast<size_t>(table)].empty()) Log::write("Bowl" + std::to_string(table));
    present({rules::Move{from, table}});
    positionChanged();
}

Vec3 Board::dropPoint(const BallList& bowl, const GameObject* ball, Vec3 anchor) const {
    // A ball let go a moment ago may not have fallen clear of the anchor yet; one dropped onto
    // it from the same point would share its place, and the physics could part them either way
    // up. It starts above that one instead, so the bowl stacks in the order of the drops.
    Vec3 at = anchor;
    for (const GameObject* other : bowl) {
        if (other == ball) continue;
        const auto* body = other->get<platform::Rigidbody>();
        const float diameter = 2 * (body ? body->radius() : 0);
        at.y = std::max(at.y, other->position().y + diameter);
    }
    return at;
}

void Board::refuseDrop(int table) {
    // The tapped bowl shakes its head, with a sound of its own, so a refusal never looks like
    // the game picked the wrong bowl.
    if (GameObject* slot = ui.Scrollview->find(slotName(table))) platform::shake(*slot);
    if (storedSwitchOn(keys::kIsSound) && ui.FxRefuse) ui.FxRefuse->Play();
    IsVibrate();
}

void Board::removeRigidboyd() {
    // A ball still falling from an earlier drop is left to land: frozen, it would hover in
    // mid-air above its bowl.
    for (auto& list : LsBall)
        for (GameObject* ball : list)
            if (auto* body = bodyOf(ball); body && body->settled()) body->setKinematic(true);
}

// ---------------------------------------------------------------------------------------
// Completion and advance

void Board::validBall() {
    // Each bowl sorted now is celebrated once; the rules alone say when the level is won.
    for (int k = 0; k < nBow; ++k) funcValidBall(k, LsBall[static_cast<size_t>(k)], slotName(k));
    if (isCompleted || !rules::isBoardSorted(state_.position)) return;
    reward = static_cast<float>(profile_.tiers.rewardFor(scorLevel));
    if (practice_) {
        // Practice pays and records nothing: the save stays as it was.
        reward = 0;
        Log::write(kPracticeWonLog);
    } else if (daily_) {
        recordDailyWin();
    } else {
        // The level won and its reward are one commit: whenever the game ends from here on, the
        // reward is paid, by the next-level button or when the next board starts.
        platform::PrefGroup won;
        // At or above the stored highest level (a stored "level" that was bad input and read
        // as 1 included), winning unlocks the next one.
        if (levelCurrent >= level) PlayerPrefs::SetInt(keys::kLevel, nextLevel(levelCurrent));
        PlayerPrefs::SetInt(keys::kLevelCurrent, nextLevel(levelCurrent));
        PlayerPrefs::SetInt(keys::kRewardPending, static_cast<int>(reward));
        storeGiftMeter();
        // The win's statistics and best, and a milestone's gift, in the same commit. A win that
        // came before the search for par ended waits for it here, so "in par" is always known.
        if (!positionLoaded_ && analysis_.par() <= 0) analysis_.finish();
        noteParOnce();
        const WinNote recorded = Statistics::recordWin({levelCurrent, static_cast<int>(state_.history.size()),
                                                    analysis_.par(), levelCurrent >= level, !positionLoaded_});
        if (Game::Instance) Game::Instance->lastWin = recorded;
        if (recorded.giftCoins > 0 && ui.CoinsText && Game::Instance) ui.CoinsText->text = std::to_string(Game::Instance->Coins);
    }
    if (!InterstitialLoaded()) RequestInterstitial();
    isCompleted = true;
    hideHint();
    updateDeadEndNotice();
    LevelCompleted();
}

void Board::recordDailyWin() {
    // In par: no more moves on the board than the fewest from the deal (worked out now if the
    // player was quicker than the board's thinking).
    if (analysis_.par() <= 0) analysis_.finish();
    const bool inPar = analysis_.par() > 0 && static_cast<int>(state_.history.size()) <= analysis_.par();
    daily::Record record = daily::stored();
    const daily::Win win = daily::recordWin(record, *daily_, platform::Today::date(), inPar);
    // A day pays once: a day won before shows and owes nothing.
    if (!win.firstOfDay) reward = 0;
    platform::PrefGroup won;
    daily::store(record);
    // The day's first win on this device keeps its moves (a replay, and the result the sync
    // sends): the history's moves, with "+" before the first made with the extra bowl open.
    if (!daily::solveOf(*daily_)) {
        moves::MoveList list;
        bool granted = false;
        for (const BoardState::Step& step : state_.history) {
            if (step.before.extraBowlOpen && !granted) list.push_back({true, {0, 0}}), granted = true;
            list.push_back({false, step.move});
        }
        daily::keepSolve(*daily_, {moves::toText(list), hintsShown_ > 0, false});
    }
    PlayerPrefs::SetInt(keys::kRewardPending, static_cast<int>(reward));
    storeGiftMeter();
    // The first week-long streak is a milestone: its gift and background in the same commit,
    // and the card says what it gave.
    WinNote note;
    note.moves = static_cast<int>(state_.history.size());
    note.inPar = inPar;
    if (win.streakCounted) {
        const int backgrounds = Milestones::unlocked();
        note.giftCoins = Milestones::onDailyStreak(record.streak);
        note.newBackground = Milestones::unlocked() > backgrounds;
        if (note.giftCoins > 0) note.streakDays = record.streak;
    }
    dailyWin_ = daily::Result{*daily_, note.moves, analysis_.par(), hintsShown_, isAdBow,
                              daily::currentStreak(record, platform::Today::date())};
    if (Game::Instance) {
        Game::Instance->lastWin = note;
        Game::Instance->lastDailyWin = dailyWin_;
    }
    if (note.giftCoins > 0 && ui.CoinsText && Game::Instance) ui.CoinsText->text = std::to_string(Game::Instance->Coins);
    Log::write("Daily puzzle " + platform::dateText(*daily_) + " won" + (inPar ? " in par" : "") +
               (win.firstOfDay ? "" : "; won before, nothing more is paid") +
               (win.streakCounted ? "; streak " + std::to_string(record.streak) : ""));
}

void Board::funcValidBall(int ind, BallList& ball, const std::string& bowl) {
    const auto k = static_cast<size_t>(ind);
    // The list holds the bowl's balls; the state holds their colours, which decide.
    (void)ball;
    const rules::BowlTags& tags = state_.position.bowls[k];
    isb[k] = rules::isBowlSorted(tags);
    if (!tags.empty()) {
        if (isb[k] && !Onisb[k]) {
            GameObject* slot = ui.Scrollview->find(bowl);
            const int e = platform::Random::range(1, 5);
            if (slot && static_cast<size_t>(e) < ui.Ps.size() && ui.Ps[static_cast<size_t>(e)]) {
                const Vec3 at = slot->position();
                ui.Ps[static_cast<size_t>(e)]->gameObject().setPosition({at.x, at.y - 2, 0});
                ui.Ps[static_cast<size_t>(e)]->Play();
            }
            IsVibrate();
            IsSound();
            Onisb[k] = true;
        }
    }
}

void Board::LevelCompleted() {
    // The level is won and saved now; the player first sees the sorted board, then the card.
    // The panel is there at once (it takes the presses meant for the board beneath), drawn
    // clear until the beat is over; its buttons act once it is fully shown.
    if (ui.Panellevelcompleted) {
        ui.Panellevelcompleted->SetActive(true);
        platform::fadeIn(*ui.Panellevelcompleted, tuning::kWinBeatSeconds, tuning::kCardFadeSeconds);
        platform::guardPresses(*ui.Panellevelcompleted, tuning::kCardPressGuardSeconds);
    }
    if (ui.btnShare) ui.btnShare->gameObject().SetActive(dailyWin_.has_value());
    if (ui.levelcompleted && (daily_ || practice_))
        if (auto* title = ui.levelcompleted->gameObject().get<platform::Text>())
            title->say(!gameObject().scene().args().replay.empty() ? "Replay finished"
                       : practice_                                ? "Practice board won"
                                                                  : "Daily puzzle won");
    if (ui.levelcompleted)
        platform::waitSeconds(gameObject(), tuning::kWinBeatSeconds, [this] {
            ui.levelcompleted->gameObject().SetActive(true);
            ui.levelcompleted->Play("anim_level_completed");
        });
    // The meter with this win's share was stored with the win; the card shows it.
    const float p = giftMeterAfterWin() * 100;
    if (p < 100) {
        if (ui.txtPru) ui.txtPru->text = std::to_string(static_cast<int>(p)) + "%";
    } else {
        if (ui.txtPru) ui.txtPru->text = "100%";
        if (ui.buttonGift) ui.buttonGift->gameObject().SetActive(true);
    }
    if (ui.PanelCoins) ui.PanelCoins->text = shortest(reward);
    if (ui.ParText) {
        // The moves the player sees made: the drops that landed, less those undone. The reward
        // above counts every attempt and undo; the card compares the way found with the fewest
        // possible (the player's own best is the level menu's).
        const std::string moves = std::to_string(state_.history.size());
        if (analysis_.par() > 0)
            ui.ParText->say("Moves {} \u00b7 Fewest {}", {moves, std::to_string(analysis_.par())});
        else
            ui.ParText->say("Moves {}", {moves});
    }
}

void Board::ShareDailyWin() {
    if (!dailyWin_) return;
    const std::string text = daily::shareText(*dailyWin_, platform::Application::pageAddress());
    if (Game::Instance) Game::Instance->lastShared = text;
    Log::write("Daily puzzle " + platform::dateText(dailyWin_->date) + " shared");
    platform::Application::Share(text);
}

void Board::storeGiftMeter() const {
    // What lies beyond a full meter is dropped: the gift is the reward for it.
    const float next = giftMeterAfterWin();
    PlayerPrefs::SetFloat(keys::kScore, next * 100 < 100 ? next : 0);
}

bool Board::isMultipleof2(int n) { return n >= 0 && n % 5 == 0; }
bool Board::isMultipleof5(int n) { return bowlful::isMultipleof5(n); }

void Board::NextLevel() {
    if (!daily_ && !practice_ && isMultipleof2(levelCurrent)) ShowInterstitialIfLoaded();
    if (practice_) {
        // Nothing was earned; back to the level in play.
        platform::loadScene(sceneForLevel(levelCurrent));
        return;
    }
    if (rewardPaid_) {
        Log::write(kRewardPaidLog);  // Next pressed again before the next board came
    } else if (Game::Instance) {
        Game::Instance->PayLevelReward(static_cast<int>(reward));
        rewardPaid_ = true;
    } else {
        Log::write("No coin wallet in scene \"" + platform::activeSceneName() +
                   "\"; the reward stays pending for the next board");
    }
    NextLivel();
}

void Board::NextLivel() {
    // After the daily puzzle the player goes back to the level in play, which has not moved.
    if (daily_) {
        platform::loadScene(sceneForLevel(levelCurrent));
        return;
    }
    PlayerPrefs::SetInt(keys::kLevelCurrent, nextLevel(levelCurrent));
    platform::loadScene(sceneForLevel(nextLevel(levelCurrent)));
}

void Board::ReloadLevel() {
    platform::reloadScene();  // with the load's day: a retry deals the same day again
}

// ---------------------------------------------------------------------------------------
// Undo

void Board::setUndoLabel() {
    if (!ui.btnUndo) return;
    if (GameObject* label = ui.btnUndo->gameObject().child(slots::kUndoCount))
        if (auto* text = label->get<platform::Text>()) text->text = std::to_string(Nundo);
}

void Board::UndoMoveBall() {
    if (replaying()) return;
    if (isCompleted) {
        Log::write(kWonUndoLog);
        return;
    }
    if (Nundo <= 0) {
        RequestReward(RewardKind::UndoRefill);
        return;
    }
    const std::optional<rules::Move> undone = state_.undo();
    if (!undone) return;
    // An undo counts as an attempt too.
    scorLevel += 1;
    // The ball goes back the way it came. A ball that hovered is put down where it rested
    // first, so a ball the undo brings to its bowl lands on top of it, not in its place.
    present({rules::Move{undone->to, undone->from}, true});
    positionChanged();
    Nundo -= 1;
    setUndoLabel();
    if (Nundo == 0) setChildActive(ui.btnUndo, slots::kUndoAdMark, true);
}

// ---------------------------------------------------------------------------------------
// Boosts, switches, skins

void Board::AddBowl() {
    if (isAdBow || replaying()) return;
    RequestReward(RewardKind::ExtraBowl);
}

void Board::AddCoins() { RequestReward(RewardKind::CoinBonus); }

void Board::GifGolde() { RequestReward(RewardKind::Gift); }

void Board::applyExtraBowlLayout() {
    auto* grid = ui.Scrollview->get<platform::GridLayout>();
    if (!grid) return;
    const ExtraBowlLayout& x = profile_.extraBowl;
    if (x.columns) grid->setColumnCount(*x.columns);
    if (x.paddingTop) grid->setPaddingTop(*x.paddingTop);
    if (x.spacingX) grid->setSpacing({*x.spacingX, grid->spacing().y});
}

void Board::grantExtraBowl() {
    applyExtraBowlLayout();
    if (GameObject* extra = ui.Scrollview->find(slotName(0))) extra->SetActive(true);
    isAdBow = true;
    state_.position.extraBowlOpen = true;
    present();
    positionChanged();
    // One extra bowl a scene: the button says so rather than staying bright for nothing.
    if (ui.addBowl) ui.addBowl->interactable = false;
}

void Board::AdClose() {
    if (!pendingReward()) return;
    switch (*pendingReward()) {
        case RewardKind::ExtraBowl:
            grantExtraBowl();
            return;
        case RewardKind::UndoRefill:
            Nundo = tuning::kUndoBudget;
            setUndoLabel();
            setChildActive(ui.btnUndo, slots::kUndoAdMark, false);
            return;
        case RewardKind::CoinBonus:
            if (Game::Instance) Game::Instance->SetCoins(tuning::kCoinBonus);
            if (ui.CoinsText && Game::Instance) ui.CoinsText->text = std::to_string(Game::Instance->Coins);
            setChildActive(ui.addCoins, slots::kAddCoinsBadge, false);
            setChildActive(ui.addCoins, slots::kAddCoinsShine, false);
            if (ui.addCoins) ui.addCoins->interactable = false;
            ButtonDelay();
            return;
        case RewardKind::Gift:
            // Once paid, a tenfold reward would be owed anew and paid again by the next board.
            if (rewardPaid_) {
                Log::write(kRewardPaidLog);
                return;
            }
            reward *= tuning::kGiftMultiplier;
            // The tenfold reward is what is owed now, should the game end before it is paid.
            if (isCompleted && !practice_) PlayerPrefs::SetInt(keys::kRewardPending, static_cast<int>(reward));
            if (ui.PanelCoins) ui.PanelCoins->text = shortest(reward);
            if (ui.buttonGift) ui.buttonGift->gameObject().SetActive(false);
            return;
    }
}

void Board::ButtonDelay() {
    platform::waitSeconds(gameObject(), tuning::kBonusRestSeconds, [this] {
        setChildActive(ui.addCoins, slots::kAddCoinsBadge, true);
        setChildActive(ui.addCoins, slots::kAddCoinsShine, true);
        if (ui.addCoins) ui.addCoins->interactable = true;
    });
}

void Board::Clicksound() {
    const bool on = storedSwitchOn(keys::kIsSound);
    PlayerPrefs::SetInt(keys::kIsSound, on ? 0 : 1);
    setChildActive(ui.btnSound, slots::kSwitchOffMark, on);
}

void Board::ClickVibrate() {
    const bool on = storedSwitchOn(keys::kIsVibrate);
    PlayerPrefs::SetInt(keys::kIsVibrate, on ? 0 : 1);
    setChildActive(ui.btnVibrate, slots::kSwitchOffMark, on);
}

void Board::IsSound() {
    if (storedSwitchOn(keys::kIsSound) && ui.FxSuccess) ui.FxSuccess->Play();
}

void Board::IsVibrate() {
    if (storedSwitchOn(keys::kIsVibrate)) platform::Device::Vibrate();
}

// ---------------------------------------------------------------------------------------
// Hints and lost positions

Board::BallList Board::ballsBottomUp(int bowl) const {
    BallList balls;
    GameObject* slot = ui.Scrollview ? ui.Scrollview->find(slotName(bowl)) : nullptr;
    if (!slot) return balls;
    // Read from the scene, not from the bowl's list: the dealt balls the slot holds, where they
    // lie (the scene's balls wait undealt until the board starts).
    const auto dealt = [this](const GameObject* ball) {
        return std::any_of(LsBall.begin(), LsBall.end(),
                           [ball](const BallList& l) { return std::find(l.begin(), l.end(), ball) != l.end(); });
    };
    const auto* grid = ui.Scrollview->get<platform::GridLayout>();
    const float halfCell = grid ? grid->cellSize().x / 2 : INFINITY;
    for (int i = slots::kBowlFirstBall; i < slot->childCount(); ++i) {
        GameObject* ball = slot->child(i);
        if (!bodyOf(ball) || !dealt(ball) || (upBall && ball == ballSelct)) continue;
        if (std::fabs(ball->position().x - slot->position().x) < halfCell) balls.push_back(ball);
    }
    balls = bottomUp(std::move(balls));
    // The lifted ball is still its bowl's top ball until it is dropped.
    if (upBall && ballSelct && ballSelct->parent() == slot) balls.push_back(ballSelct);
    return balls;
}

rules::Position Board::positionByHeight() const {
    rules::Position p;
    for (int k = 0; k < static_cast<int>(LsBall.size()); ++k) p.bowls.push_back(tagsOf(ballsBottomUp(k)));
    p.extraBowlOpen = isAdBow;
    return p;
}

// ---------------------------------------------------------------------------------------
// The position as a value

std::string Board::load(const std::string& desc) {
    // A deal still being checked would land on top of the loaded position later.
    dealNow();
    if (isCompleted) return "the level is won; a position can be loaded only while the level is in play";
    if (!ui.Scrollview) return "the board has no grid of bowls";
    ParsedPosition parsed = parsePosition(desc, nBow, Rmax);
    if (!parsed.state) return parsed.error;
    // A board whose scene has just loaded has dealt no balls yet (its Start comes with the next
    // frame): there is nothing to lay the position out with.
    size_t balls = 0;
    for (const auto& list : LsBall) balls += list.size();
    if (balls < static_cast<size_t>(Rmax) * rules::kBowlCapacity)
        return "the board is not dealt yet (its scene has just loaded); a frame deals it";
    if (isAdBow && !parsed.state->position.extraBowlOpen)
        return "the extra bowl is open on this board; the position must open it too (a leading + on bowl 0)";
    if (parsed.state->position.extraBowlOpen && !isAdBow) grantExtraBowl();
    state_ = std::move(*parsed.state);
    // A ball that hovered comes to rest as the others do; the bowls that differ are laid out.
    present({std::nullopt, true, true});
    // As a fresh deal: nothing counted, no bowl celebrated, par from this position.
    scorLevel = 0;
    std::fill(isb.begin(), isb.end(), false);
    std::fill(Onisb.begin(), Onisb.end(), false);
    positionLoaded_ = true;
    hideHint();
    analysis_.dealt(position());
    updateDeadEndNotice();
    return {};
}

// ---------------------------------------------------------------------------------------
// The presenter
//
// The state is the position; the scene only shows it. Every change of the state ends in
// present(), which compares the balls with the state and places what differs, the way a puzzle
// collection's midend redraws from the new state: a move animates the one ball it moved (it
// falls onto its new bowl under the physics), and whatever else the balls do not show (a
// load) is laid out anew from the state.

Vec3 Board::anchorOf(int bowl) const { return ui.Scrollview->find(slotName(bowl))->child(slots::kBowlAnchor)->position(); }

bool Board::bowlShowsState(int bowl) const {
    const BallList& balls = LsBall[static_cast<size_t>(bowl)];
    const GameObject* slot = ui.Scrollview->find(slotName(bowl));
    return tagsOf(balls) == state_.position.bowls[static_cast<size_t>(bowl)] &&
           std::all_of(balls.begin(), balls.end(), [slot](const GameObject* ball) { return ball->parent() == slot; });
}

void Board::present(const Change& change) {
    // The ball that travelled changes bowls first (its slot too, keeping where it is), so that
    // the bowls compare as the state has them.
    GameObject* traveller = nullptr;
    if (change.travelled && !LsBall[static_cast<size_t>(change.travelled->from)].empty()) {
        BallList& from = LsBall[static_cast<size_t>(change.travelled->from)];
        traveller = from.back();
        from.pop_back();
        LsBall[static_cast<size_t>(change.travelled->to)].push_back(traveller);
        traveller->setParent(ui.Scrollview->find(slotName(change.travelled->to)));
    }
    std::vector<int> differ;
    for (int k = 0; k < nBow; ++k) {
        if (bowlShowsState(k)) continue;
        differ.push_back(k);
        // Only a new position asks for that: anything else is a fault of the board, said once here.
        if (!change.newPosition) Log::write(bowlRepairedLog(k));
    }
    const auto laidOut = [&](const GameObject* ball) {
        return std::any_of(differ.begin(), differ.end(), [&](int k) {
            const BallList& l = LsBall[static_cast<size_t>(k)];
            return std::find(l.begin(), l.end(), ball) != l.end();
        });
    };
    if (ballSelct && laidOut(ballSelct)) {  // it comes to rest with its bowl
        ballSelct = nullptr;
        rig = nullptr;
    }
    if (traveller && laidOut(traveller)) traveller = nullptr;
    layOut(differ);

    // A hovering ball the state has put down falls home from where it hovers, or glides back
    // to where it rested; the one that travelled goes on below.
    const bool stillLifted = ballSelct && state_.lifted && !LsBall[static_cast<size_t>(*state_.lifted)].empty() &&
                             LsBall[static_cast<size_t>(*state_.lifted)].back() == ballSelct;
    if (ballSelct && !stillLifted) {
        if (ballSelct != traveller && change.liftedGoesHome) {
            const Vec3 at = ballSelct->parent() ? ballSelct->parent()->position() : Vec3{};
            platform::glideTo(*ballSelct, {at.x + liftedFrom_.x, at.y + liftedFrom_.y, liftedFrom_.z});
        }
        if (ballSelct != traveller) release(ballSelct);
        ballSelct = nullptr;
        rig = nullptr;
    }
    // The ball that travelled is let go over its new bowl's anchor and falls.
    if (traveller) {
        const int to = change.travelled->to;
        freeze(traveller);
        const Vec3 drop = dropPoint(LsBall[static_cast<size_t>(to)], traveller, anchorOf(to));
        platform::glideTo(*traveller, {drop.x, drop.y, 0});
        release(traveller);
    }
    // The state's lifted ball hovers over its bowl.
    upBall = ballSelct != nullptr;
    if (state_.lifted && !ballSelct) upBallselect(LsBall[static_cast<size_t>(*state_.lifted)], anchorOf(*state_.lifted));
    namesFromState();
}

void Board::layOut(const std::vector<int>& bowls) {
    BallList balls;
    for (int k : bowls) {
        BallList& list = LsBall[static_cast<size_t>(k)];
        balls.insert(balls.end(), list.begin(), list.end());
        list.clear();
    }
    size_t next = 0;
    for (int k : bowls) {
        GameObject* slot = ui.Scrollview->find(slotName(k));
        const rules::BowlTags& tags = state_.position.bowls[static_cast<size_t>(k)];
        for (size_t i = 0; i < tags.size() && next < balls.size(); ++i) {
            GameObject* ball = balls[next++];
            paintBall(ball, std::stoi(tags[i]));
            if (slot && ball->parent() != slot) ball->setParent(slot);
            const Vec3 at = slot ? slot->position() : Vec3{};
            const Vec3 rest = i < restAt_.size() ? restAt_[i] : Vec3{};
            freeze(ball);
            platform::glideTo(*ball, {at.x + rest.x, at.y + rest.y, rest.z});
            release(ball);
            LsBall[static_cast<size_t>(k)].push_back(ball);
        }
    }
}

Board::Snapshot Board::snapshot() const {
    Snapshot s;
    s.controller = profile_.controller;
    s.level = level;
    s.levelCurrent = levelCurrent;
    s.position = describePosition(state_.position, state_.lifted);
    for (int k = 0; k < static_cast<int>(LsBall.size()); ++k) {
        std::vector<Snapshot::Ball> bowl;
        for (const GameObject* ball : LsBall[static_cast<size_t>(k)]) {
            const auto* image = ball->get<platform::Image>();
            bowl.push_back({ball->tag, image && image->sprite ? image->sprite->name : std::string(),
                            image ? image->symbol : 0, ball->position(), platform::drawnPosition(*ball)});
        }
        s.balls.push_back(std::move(bowl));
        const GameObject* slot = ui.Scrollview ? ui.Scrollview->find(slotName(k)) : nullptr;
        if (!slot) {
            s.slots.emplace_back();
            continue;
        }
        const GameObject* picture = slot->child(slots::kBowlPicture);
        const auto* image = picture ? picture->get<platform::Image>() : nullptr;
        const Vec3 p = slot->position(), d = platform::drawnPosition(*slot);
        s.slots.push_back(Snapshot::Slot{image && image->sprite ? image->sprite->name : std::string(),
                                         {d.x - p.x, d.y - p.y, d.z - p.z}});
    }
    s.lifted = state_.lifted;
    s.nTable = nTable;
    s.numUndo = numUndo;
    s.undoBudget = Nundo;
    s.moves = scorLevel;
    s.reward = reward;
    s.savedProgress = score;
    s.ballSheet = strBall;
    s.completed = isCompleted;
    s.extraBowlOpen = isAdBow;
    s.isAdWatched = isAdWatched();
    s.isAdWatchedUndo = isAdWatchedUndo();
    s.isAdWatchedCoins = isAdWatchedCoins();
    s.isAdWatchedGift = isAdWatchedGift();
    s.rewardedLoaded = RewardedAdLoaded();
    s.rewardedShowing = rewardedAd && rewardedAd->showing();
    s.interstitialLoaded = InterstitialLoaded();
    s.interstitialShown = interstitial && interstitial->shown();
    s.bannerLoaded = bannerView && bannerView->IsLoaded();
    s.panelShown = ui.Panellevelcompleted && ui.Panellevelcompleted->activeInHierarchy();
    s.panelOpacity = s.panelShown ? std::round(platform::drawnOpacity(*ui.Panellevelcompleted) * 100) / 100 : 0.0f;
    s.panelTakesPresses = s.panelShown && platform::takesPresses(*ui.Panellevelcompleted);
    s.giftButtonShown = ui.buttonGift && ui.buttonGift->gameObject().activeInHierarchy();
    if (ui.txtPru) s.percentText = ui.txtPru->text;
    if (ui.PanelCoins) s.rewardText = ui.PanelCoins->text;
    s.dealing = dealing();
    s.par = analysis_.par();
    s.hint = analysis_.hint();
    s.hintShown = shownHint_;
    s.deadEnd = analysis_.deadEnd();
    s.extraBowlWouldSave = analysis_.extraBowlWouldSave();
    if (ui.ParText) s.parText = ui.ParText->text;
    if (ui.DeadEndText && ui.DeadEndText->gameObject().activeInHierarchy()) s.deadEndText = ui.DeadEndText->text;
    if (daily_) s.daily = platform::dateText(*daily_);
    s.practice = practice_;
    s.replay = replayState_;
    return s;
}

void Board::positionChanged() {
    hideHint();
    analysis_.changed(position());
    updateDeadEndNotice();
}

void Board::thinkNow() {
    dealNow();
    analysis_.finish();
    noteParOnce();
    updateDeadEndNotice();
    if (hintWanted_ && (analysis_.hint() || analysis_.deadEnd())) ShowHint();
}

// Under the bottom bar: above it stands the lost-position notice.
constexpr ButtonNote::Side kHintNoteSide = ButtonNote::Side::Below;

void Board::ShowHint() {
    if (isCompleted || replaying()) return;
    const auto move = analysis_.hint();
    if (!move) {
        // A lost position has no hint: the button says so, and charges nothing.
        if (analysis_.deadEnd()) {
            setHintWanted(false);
            if (ui.note && ui.btnHint) ui.note->say(ui.btnHint->gameObject(), kNoMoveNote, {}, kHintNoteSide);
            return;
        }
        // Still thinking: the hint shows as soon as it is known.
        setHintWanted(true);
        return;
    }
    setHintWanted(false);
    if (shownHint_) return;  // already on show, and already paid
    platform::PrefGroup hint;  // its price and its count in the statistics, one commit
    if (const int price = hintPrice(); price > 0) {
        if (!Game::Instance || !Game::Instance->HasEnoughCoins(price)) {
            Log::write("You don't have enough Coins!");
            if (ui.NoCoinsAnim) ui.NoCoinsAnim->SetTrigger("NoCoins");
            if (ui.note && ui.btnHint) ui.note->sayCoinsMissing(ui.btnHint->gameObject(), price, Game::Instance ? Game::Instance->Coins : 0,
                                                     kHintNoteSide);
            return;
        }
        Game::Instance->UseCoins(price);
        if (ui.CoinsText) ui.CoinsText->text = std::to_string(Game::Instance->Coins);
    }
    if (!practice_) Statistics::recordHint();
    ++hintsShown_;
    shownHint_ = move;
    showHintMarks();
    clickSound();
}

int Board::hintPrice() const {
    // Practice earns nothing, so its hints cost nothing either.
    if (practice_) return 0;
    return !daily_ && levelCurrent <= tuning::kFreeHintsThroughLevel ? 0 : tuning::kHintPrice;
}

void Board::setHintWanted(bool wanted) {
    hintWanted_ = wanted;
    // The button says it is thinking, so a press never looks lost.
    if (!ui.btnHint) return;
    if (GameObject* caption = ui.btnHint->gameObject().find("Caption"))
        if (auto* text = caption->get<platform::Text>()) text->say(wanted ? "..." : "HINT");
}

void Board::showHintMarks() {
    const auto place = [this](GameObject* mark, int bowl) {
        if (!mark) return;
        GameObject* slot = ui.Scrollview->find(slotName(bowl));
        if (!slot) return;
        const Vec3 at = slot->position();
        mark->setPosition({at.x, at.y, 0});
        mark->SetActive(true);
    };
    place(ui.HintFrom, shownHint_->from);
    place(ui.HintTo, shownHint_->to);
    // A player on the keys finds the focus ring on the bowl to lift from: Enter lifts it.
    if (GameObject* slot = ui.Scrollview->find(slotName(shownHint_->from))) platform::focusForKeys(*slot);
}

void Board::hideHint() {
    shownHint_.reset();
    if (hintWanted_) setHintWanted(false);
    if (ui.HintFrom) ui.HintFrom->SetActive(false);
    if (ui.HintTo) ui.HintTo->SetActive(false);
}

void Board::updateDeadEndNotice() {
    const bool show = analysis_.deadEnd() && !isCompleted;
    const bool rescue = show && !isAdBow && analysis_.extraBowlWouldSave();
    // The ways out glow while the notice shows: undo when there is a move to take back, the
    // extra bowl when it would save the position, retry always.
    if (ui.WayOutUndo) ui.WayOutUndo->SetActive(show && !state_.history.empty());
    if (ui.WayOutBowl) ui.WayOutBowl->SetActive(rescue);
    if (ui.WayOutRetry) ui.WayOutRetry->SetActive(show);
    if (ui.DeadEndPanel) ui.DeadEndPanel->SetActive(show);
    if (!ui.DeadEndText) return;
    ui.DeadEndText->gameObject().SetActive(show);
    if (!show) return;
    ui.DeadEndText->say(rescue ? "No move leads to a win from here\nThe extra bowl would still save it"
                            : "No move leads to a win from here\nUndo or retry");
}

void Board::changeBall() {
    strBall2 = PlayerPrefs::GetString(keys::kStrBall, keys::kStrBallDefault);
    const BallSheet loaded = loadBallSheet(strBall2);
    const auto& sheet = loaded.sprites;
    const std::string worn = strBall + "_";
    for (auto& list : LsBall) {
        for (GameObject* ball : list) {
            auto* image = ball->get<platform::Image>();
            if (!image || !image->sprite) continue;
            std::string name = image->sprite->name;
            int c = -1;
            if (profile_.colourRule == ColourRule::LastCharacter) {
                if (!name.empty()) c = name.back() - '0';
            } else {
                for (size_t at; (at = name.find(worn)) != std::string::npos;) name.erase(at, worn.size());
                std::from_chars(name.data(), name.data() + name.size(), c);
            }
            if (c >= 0 && static_cast<size_t>(c) + 1 < sheet.size()) image->sprite = sheet[static_cast<size_t>(c) + 1];
        }
    }
    if (profile_.colourRule == ColourRule::Prefix) strBall = loaded.name;
}

void Board::changeBowl() {
    idBow = PlayerPrefs::GetInt(keys::kIdBowl, keys::kIdBowlDefault);
    const platform::Sprite* skin = platform::Resources::sprite("bowl" + std::to_string(idBow));
    if (!skin) {
        Log::write("Bowl skin " + std::to_string(idBow) + " is not in the game; the bowls wear bowl" +
                   std::to_string(keys::kIdBowlDefault));
        skin = platform::Resources::sprite("bowl" + std::to_string(keys::kIdBowlDefault));
    }
    for (int p = 0; p < nBow; ++p)
        if (GameObject* slot = ui.Scrollview->child(p))
            if (GameObject* picture = slot->child(slots::kBowlPicture))
                if (auto* image = picture->get<platform::Image>()) image->sprite = skin;
}

void Board::changeBackground() {
    strBack = PlayerPrefs::GetString(keys::kIsTheme, keys::kIsThemeDefault);
    const platform::Sprite* back = platform::Resources::sprite(strBack);
    if (!back) {
        Log::write("Background \"" + strBack + "\" is not in the game; showing " + keys::kIsThemeDefault);
        back = platform::Resources::sprite(keys::kIsThemeDefault);
    }
    if (ui.backGroung) ui.backGroung->sprite = back;
}

// ---------------------------------------------------------------------------------------
// Practice and replays

void Board::startAsked() {
    const platform::SceneArgs& asked = gameObject().scene().args();
    if (!practice_) return;
    if (!asked.position.empty()) {
        const std::string why = load(asked.position);
        if (!why.empty()) Log::write("The practice position cannot be laid out: " + why);
    }
    if (!asked.replay.empty()) beginReplay(asked.replay);
}

void Board::beginReplay(const std::string& text) {
    // Checked by the rules on this board's own deal before a ball moves: a list that cheats
    // plays nothing, and the board stays a practice board of its deal.
    std::string error;
    const auto list = moves::parse(text, error);
    const moves::Replayed checked = list ? moves::replay(position(), *list) : moves::Replayed{};
    if (!list || !checked.sorted) {
        replayState_ = "refused: " + (list ? checked.refusal : error);
        Log::write("The replay is refused: " + replayState_.substr(9));
        if (platform::Text* label = levelLabel()) label->say("REPLAY REFUSED");
        // The player is told why over the game, in their words; the step's detail is the
        // rules' own (a step number and bowls, read the same in any language).
        platform::Hooks::emit({platform::HookKind::Notice, platform::tr(kReplayRefusedNotice, {replayState_.substr(9)}), {}});
        return;
    }
    replaySteps_ = *list;
    replayNext_ = 0;
    replayState_ = "playing";
    platform::waitSeconds(gameObject(), tuning::kReplayStepSeconds, [this] { replayStep(); });
}

void Board::replayStep() {
    if (replayNext_ >= replaySteps_.size()) return;
    const moves::Step step = replaySteps_[replayNext_++];
    if (step.grantsExtraBowl) {
        grantExtraBowl();
    } else {
        // The two taps a player makes, straight to the state: the board takes no input meanwhile.
        removeRigidboyd();
        state_.tap(step.move.from);
        present();
        if (state_.tap(step.move.to) == BoardState::Tap::Dropped) {
            scorLevel += 1;
            clickSound();
            moveBall(step.move.from, step.move.to);
        } else {
            present();
        }
    }
    if (replayNext_ < replaySteps_.size()) {
        platform::waitSeconds(gameObject(), tuning::kReplayStepSeconds, [this] { replayStep(); });
        return;
    }
    replayState_ = "finished";
    validBall();
}

}  // namespace bowlful
