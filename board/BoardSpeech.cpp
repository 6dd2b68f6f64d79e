#include "board/BoardSpeech.h"

#include <charconv>
#include <optional>

#include "platform/words.h"

namespace bowlful {

using platform::tr;
using Snapshot = Board::Snapshot;

namespace {

// A sentence starts with a capital, whatever word begins it in the player's language: the
// first letter is raised in UTF-8, for the accented Latin letters and for Cyrillic too.
std::string capitalised(std::string s) {
    if (s.empty()) return s;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (byte(0) >= 'a' && byte(0) <= 'z') {
        s[0] = static_cast<char>(byte(0) - 'a' + 'A');
        return s;
    }
    if (s.size() < 2 || (byte(0) & 0xE0) != 0xC0 || (byte(1) & 0xC0) != 0x80) return s;
    char32_t c = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        c -= 0x20;  // à..þ, а..я
    else if (c >= 0x450 && c <= 0x45F)
        c -= 0x50;  // ѐ..џ, ё among them
    s[0] = static_cast<char>(0xC0 | (c >> 6));
    s[1] = static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

std::string number(int bowl) { return std::to_string(bowl); }

// Each sentence about a bowl comes whole, one for a numbered bowl and one for the extra bowl,
// so that a language gives "from bowl 3" and "from the extra bowl" each its own article and
// case rather than fitting one bowl's name into every sentence.
std::string liftedFrom(const std::string& ball, int bowl) {
    return bowl == 0 ? tr("{} lifted from the extra bowl.", {ball}) : tr("{} lifted from bowl {}.", {ball, number(bowl)});
}

std::string putBackOn(const std::string& ball, int bowl) {
    return bowl == 0 ? tr("{} put back on the extra bowl.", {ball}) : tr("{} put back on bowl {}.", {ball, number(bowl)});
}

std::string movedFromTo(const std::string& ball, int from, int to) {
    if (from == 0) return tr("{} moved from the extra bowl to bowl {}.", {ball, number(to)});
    if (to == 0) return tr("{} moved from bowl {} to the extra bowl.", {ball, number(from)});
    return tr("{} moved from bowl {} to bowl {}.", {ball, number(from), number(to)});
}

int bowlCount(const Snapshot& s) { return static_cast<int>(s.balls.size()); }

const std::vector<Snapshot::Ball>& ballsOf(const Snapshot& s, int bowl) {
    static const std::vector<Snapshot::Ball> none;
    return bowl >= 0 && bowl < bowlCount(s) ? s.balls[bowl] : none;
}

bool inPlay(const Snapshot& s, int bowl) { return bowl > 0 ? bowl < bowlCount(s) : s.extraBowlOpen && bowlCount(s) > 0; }

// The bowls in play in the order a player counts them: 1, 2 ... and the extra bowl last.
std::vector<int> bowlsInPlay(const Snapshot& s) {
    std::vector<int> bowls;
    for (int k = 1; k < bowlCount(s); ++k) bowls.push_back(k);
    if (inPlay(s, 0)) bowls.push_back(0);
    return bowls;
}

bool sameBalls(const std::vector<Snapshot::Ball>& a, const std::vector<Snapshot::Ball>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].tag != b[i].tag || a[i].symbol != b[i].symbol) return false;
    return true;
}

std::string topBall(const Snapshot& s, int bowl, const BallWords& words) {
    const auto& balls = ballsOf(s, bowl);
    return balls.empty() ? std::string() : sayBall(balls.back(), words);
}

std::string join(const std::vector<std::string>& sentences) {
    std::string out;
    for (const std::string& s : sentences) {
        if (s.empty()) continue;
        if (!out.empty()) out += " ";
        out += s;
    }
    return out;
}

std::string sayCard(const Snapshot& s) {
    std::vector<std::string> said{tr("Level {} complete!", {std::to_string(s.level)})};
    if (s.rewardText && !s.rewardText->empty()) said.push_back(tr("{} coins.", {*s.rewardText}));
    if (s.percentText && !s.percentText->empty()) said.push_back(tr("Gift meter {}.", {*s.percentText}));
    if (s.parText && !s.parText->empty()) said.push_back(*s.parText + ".");
    return join(said);
}

std::string sayWholeBoard(const Snapshot& s, const BallWords& words) {
    std::vector<std::string> said{tr("Level {}.", {std::to_string(s.level)})};
    for (int k : bowlsInPlay(s)) said.push_back(sayBowl(s, k, words));
    return join(said);
}

}  // namespace

std::string sayBall(const Snapshot::Ball& ball, const BallWords& words) {
    int colour = -1;
    const char* end = ball.tag.data() + ball.tag.size();
    const bool number = std::from_chars(ball.tag.data(), end, colour).ptr == end;
    // A tag no sheet names is said as it stands rather than not at all.
    std::string name = number && colour >= 0 && colour < static_cast<int>(words.colours.size())
                           ? tr(words.colours[colour])
                           : ball.tag;
    if (ball.symbol > 0 && ball.symbol <= static_cast<int>(words.symbols.size()))
        name = tr("{} {}", {name, tr(words.symbols[ball.symbol - 1])});
    return name;
}

std::string sayBowl(const Snapshot& board, int bowl, const BallWords& words) {
    std::string balls;
    for (const Snapshot::Ball& ball : ballsOf(board, bowl)) balls += (balls.empty() ? "" : ", ") + sayBall(ball, words);
    if (balls.empty()) balls = tr("empty");
    return bowl == 0 ? tr("Extra bowl: {}.", {balls}) : tr("Bowl {}: {}.", {std::to_string(bowl), balls});
}

std::string sayChange(const Snapshot* before, const Snapshot& now, const BallWords& words) {
    if (now.dealing) return "";
    if (now.panelShown) return before && before->panelShown ? "" : sayCard(now);
    if (!before || before->dealing || before->level != now.level || before->controller != now.controller ||
        bowlCount(*before) != bowlCount(now))
        return sayWholeBoard(now, words);

    std::vector<int> touched;  // bowls whose balls changed, or that came into play
    for (int k : bowlsInPlay(now))
        if (!inPlay(*before, k) || !sameBalls(ballsOf(*before, k), ballsOf(now, k))) touched.push_back(k);
    const std::optional<int> was = before->lifted, lifted = now.lifted;
    std::vector<std::string> said;
    if (now.extraBowlOpen && !before->extraBowlOpen) said.push_back(tr("The extra bowl is open."));

    if (touched.empty() && was != lifted) {
        // A lift, a put back, or both: the balls stay in their bowls, the lifted one on top.
        if (lifted) said.push_back(sayBowl(now, *lifted, words));
        if (was) said.push_back(capitalised(putBackOn(topBall(now, *was, words), *was)));
        if (lifted) said.push_back(capitalised(liftedFrom(topBall(now, *lifted, words), *lifted)));
        return join(said);
    }
    for (int k : touched) said.push_back(sayBowl(now, k, words));
    // A ball dropped: one bowl gave the ball it held up, another has it on top.
    if (was && !lifted && touched.size() == 2) {
        const int from = *was, to = touched[0] == from ? touched[1] : touched[0];
        if ((touched[0] == from || touched[1] == from) &&
            ballsOf(now, to).size() == ballsOf(*before, to).size() + 1 &&
            ballsOf(now, from).size() + 1 == ballsOf(*before, from).size())
            said.push_back(capitalised(movedFromTo(topBall(now, to, words), from, to)));
    }
    return join(said);
}

}  // namespace bowlful
