/*
 * Holds the rules of play by taps and the text form of a position. tap and undo work on the same
 * position, lifted bowl and history, where a lifted ball stays in its bowl until it is dropped.
 * describePosition writes the notation that parsePosition reads back, and positionHash is built on
 * that text. parsePosition stops at the first fault with a reason, and otherwise returns a state
 * with an empty history.
 */
#include "core/BoardState.h"

#include <map>
#include <utility>

namespace bowlful {

// The bowl number must be within the position, as it is used as an index unchecked. With a ball
// lifted, the same bowl puts it back and another takes the drop or refuses it; with none lifted, a
// bowl that holds balls gives up its top one.
BoardState::Tap BoardState::tap(int bowl) {
    const rules::BowlTags& target = position.bowls[static_cast<size_t>(bowl)];
    if (lifted) {
        if (*lifted == bowl) {
            lifted.reset();
            return Tap::PutBack;
        }
        if (!rules::canDrop(target, top(*lifted))) {
            lifted = bowl;  // a refused drop is never made onto an empty bowl
            return Tap::Refused;
        }
        const rules::Move m{*lifted, bowl};
        // The copy for undo has to be stored before the next line moves the position away. That
        // line also replaces the bowls, so target must not be used after it.
        history.push_back({m, position});
        position = rules::apply(std::move(position), m);
        lifted.reset();
        return Tap::Dropped;
    }
    if (target.empty()) return Tap::Nothing;
    lifted = bowl;
    return Tap::Lifted;
}

std::optional<rules::Move> BoardState::undo() {
    if (history.empty()) return std::nullopt;
    Step step = std::move(history.back());
    history.pop_back();
    // The lifted bowl belongs to the position being left and might be empty in the older one.
    lifted.reset();
    // The extra bowl is a grant, not a move: taking moves back leaves it open.
    const bool open = position.extraBowlOpen;
    position = std::move(step.before);
    position.extraBowlOpen = open;
    return step.move;
}

void BoardState::start(rules::Position p) {
    position = std::move(p);
    lifted.reset();
    history.clear();
}

// With the extra bowl open and empty, 0 0 1 in bowl 1 with its top ball lifted, and bowl 2 empty,
// the text is "+- / 0 0 1^ / -".
std::string describePosition(const rules::Position& p, std::optional<int> lifted) {
    std::string text;
    for (size_t k = 0; k < p.bowls.size(); ++k) {
        if (k > 0) text += " / ";
        if (k == 0 && p.extraBowlOpen) text += '+';
        const rules::BowlTags& bowl = p.bowls[k];
        if (bowl.empty()) text += '-';
        for (size_t i = 0; i < bowl.size(); ++i) text += (i ? " " : "") + bowl[i];
        if (lifted && *lifted == static_cast<int>(k) && !bowl.empty()) text += '^';
    }
    return text;
}

// The lifted bowl is not passed on, so picking up a ball leaves the hash unchanged, while the
// order of the bowls and the open extra bowl do count. Unsigned multiplication wraps on overflow,
// which is well defined.
std::uint64_t positionHash(const rules::Position& p) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : describePosition(p)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One bowl's text: its tokens are colour numbers, "-", "+" and "^".
std::vector<std::string> tokens(std::string_view text) {
    // Blanks are optional around digits and marks: "+12^" gives +, 12 and ^. Other characters run
    // on to the next blank or digit, so an unknown word can be quoted whole in the refusal.
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (isDigit(text[i]))
            while (end < text.size() && isDigit(text[end])) ++end;
        else if (text[i] != '-' && text[i] != '+' && text[i] != '^')
            while (end < text.size() && !isBlank(text[end]) && !isDigit(text[end])) ++end;
        out.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

ParsedPosition refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

ParsedPosition parsePosition(std::string_view text, int bowlCount, int colours) {
    std::vector<std::string_view> parts;
    // Text without a slash still gives one part, and a slash at the end gives an empty last part,
    // which is refused later as blank.
    for (size_t from = 0;;) {
        const size_t slash = text.find('/', from);
        parts.push_back(text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    if (static_cast<int>(parts.size()) != bowlCount)
        return refused("the position names " + std::to_string(parts.size()) + " bowl(s); this board has " +
                       std::to_string(bowlCount) + " (bowl 0 to bowl " + std::to_string(bowlCount - 1) +
                       "), separated by /");

    BoardState state;
    std::map<int, int> ballsOf;  // colour -> balls
    for (int k = 0; k < bowlCount; ++k) {
        const std::string bowlName = "bowl " + std::to_string(k);
        const std::vector<std::string> words = tokens(parts[static_cast<size_t>(k)]);
        if (words.empty()) return refused(bowlName + " is blank; write - for an empty bowl");
        rules::BowlTags bowl;
        bool empty = false, lifted = false;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w == "+") {
                if (k != 0 || i != 0)
                    return refused(bowlName + ": + marks the extra bowl open and goes only before bowl 0's balls");
                state.position.extraBowlOpen = true;
            } else if (w == "^") {
                if (bowl.empty()) return refused(bowlName + ": ^ lifts a bowl's top ball, and this bowl has none");
                if (i + 1 != words.size()) return refused(bowlName + ": ^ goes after the bowl's last ball");
                // A second ^ in the same bowl has already failed the check above, so the bowl
                // recorded here is an earlier one.
                if (state.lifted)
                    return refused("only one ball can be lifted; ^ is on bowl " + std::to_string(*state.lifted) +
                                   " and on " + bowlName);
                lifted = true;
            } else if (w == "-") {
                if (empty || !bowl.empty() || i + 1 < words.size())
                    return refused(bowlName + ": - marks an empty bowl and stands alone");
                empty = true;
            } else if (isDigit(w[0])) {
                if (empty) return refused(bowlName + ": - marks an empty bowl and stands alone");
                // Colours are written as the balls' tags are: decimal, no leading zeros.
                if (w.size() > 3 || (w.size() > 1 && w[0] == '0'))
                    return refused(bowlName + ": \"" + w + "\" is not a colour number, -, + or ^");
                // At most three digits get this far, so stoi can neither throw nor overflow.
                const int colour = std::stoi(w);
                if (colour >= colours)
                    return refused(bowlName + ": colour " + w + " is out of range; this level's colours are 0 to " +
                                   std::to_string(colours - 1));
                bowl.push_back(std::to_string(colour));
                ++ballsOf[colour];
            } else {
                return refused(bowlName + ": \"" + w + "\" is not a colour number, -, + or ^");
            }
            if (lifted) state.lifted = k;
        }
        // Catches a lone + on bowl 0, which has a token but says nothing about the balls.
        if (!empty && bowl.empty()) return refused(bowlName + " is blank; write - for an empty bowl");
        if (static_cast<int>(bowl.size()) > rules::kBowlCapacity)
            return refused(bowlName + " holds " + std::to_string(bowl.size()) + " balls; a bowl holds at most " +
                           std::to_string(rules::kBowlCapacity));
        state.position.bowls.push_back(std::move(bowl));
    }
    // Looking up a colour that was not met inserts a zero, so a missing colour is reported as
    // being on 0 balls. A lifted ball counts in its bowl.
    for (int c = 0; c < colours; ++c)
        if (ballsOf[c] != rules::kBowlCapacity)
            return refused("colour " + std::to_string(c) + " is on " + std::to_string(ballsOf[c]) +
                           " ball(s); every colour of this level is on exactly " +
                           std::to_string(rules::kBowlCapacity));
    // Bowl 0 exists here: splitting gives at least one part, so a bowlCount of zero was refused at
    // the start.
    if (!state.position.extraBowlOpen && !state.position.bowls[0].empty())
        return refused("bowl 0 holds balls, but the extra bowl is closed; open it with a leading + on bowl 0");
    return {std::move(state), {}};
}

}  // namespace bowlful
