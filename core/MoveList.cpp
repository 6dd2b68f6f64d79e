/*
 * Converts a move list to and from one line of text and plays it out on a position. In the text a
 * dot separates steps, "+" grants the extra bowl and "3-5" moves from bowl 3 to bowl 5. parse()
 * checks only form and number range; whether a step is possible is decided by replay(), against
 * the position reached so far.
 */
#include "core/MoveList.h"

namespace bowlful::moves {

std::string toText(const MoveList& list) {
    std::string out;
    for (const Step& s : list) {
        if (!out.empty()) out += '.';
        out += s.grantsExtraBowl ? std::string("+") : std::to_string(s.move.from) + "-" + std::to_string(s.move.to);
    }
    return out;
}

namespace {

// A bowl number of one or two digits at `text[i]`, moving `i` past it.
std::optional<int> bowlAt(std::string_view text, std::size_t& i) {
    int n = 0, digits = 0;
    // Stopping after three digits keeps n below 1000, so it can't overflow. Digits left over make
    // the caller refuse the step.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
        n = n * 10 + (text[i++] - '0');
        ++digits;
    }
    if (digits == 0 || n > kMaxBowl) return std::nullopt;
    return n;
}

}  // namespace

std::optional<MoveList> parse(std::string_view text, std::string& error) {
    MoveList list;
    if (text.empty()) return list;
    std::size_t i = 0;
    for (;;) {
        // Tested before a step is read, so a list of exactly kMaxSteps still passes.
        if (list.size() == kMaxSteps) {
            error = "more than " + std::to_string(kMaxSteps) + " steps";
            return std::nullopt;
        }
        Step s;
        if (i < text.size() && text[i] == '+') {
            s.grantsExtraBowl = true;
            ++i;
        } else {
            const auto from = bowlAt(text, i);
            const bool dash = i < text.size() && text[i] == '-';
            if (dash) ++i;
            const auto to = dash ? bowlAt(text, i) : std::nullopt;
            if (!from || !to) {
                error = "step " + std::to_string(list.size() + 1) + " is not \"from-to\" with bowls 0 to " + std::to_string(kMaxBowl);
                return std::nullopt;
            }
            s.move = {*from, *to};
        }
        list.push_back(s);
        // The text may end only after a step; with "1-2." the loop runs again and reports step 2.
        if (i == text.size()) return list;
        if (text[i] != '.') {
            error = "unexpected character at " + std::to_string(i + 1);
            return std::nullopt;
        }
        ++i;
    }
}

Replayed replay(rules::Position start, const MoveList& list) {
    Replayed r;
    r.end = std::move(start);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Step& s = list[k];
        const auto refuse = [&](std::string why) {
            // The index counts from 0 and the message from 1; r.end stays as it was before the
            // refused step.
            r.refusedStep = static_cast<int>(k);
            r.refusal = "step " + std::to_string(k + 1) + ": " + std::move(why);
            return r;
        };
        if (s.grantsExtraBowl) {
            if (r.end.extraBowlOpen) return refuse("the extra bowl was granted already");
            r.end.extraBowlOpen = true;
            r.usedExtraBowl = true;
            continue;
        }
        const int bowls = static_cast<int>(r.end.bowls.size());
        // Both numbers must name existing bowls before the rules are asked about the move.
        if (s.move.from < 0 || s.move.from >= bowls || s.move.to < 0 || s.move.to >= bowls)
            return refuse("no bowl " + std::to_string(s.move.from >= bowls || s.move.from < 0 ? s.move.from : s.move.to));
        if (!rules::isLegal(r.end, s.move))
            return refuse("the move " + std::to_string(s.move.from) + "-" + std::to_string(s.move.to) + " breaks the rules here");
        r.end = rules::apply(std::move(r.end), s.move);
        ++r.moves;
    }
    r.sorted = rules::isBoardSorted(r.end);
    // Every step was accepted here, so refusedStep is left alone and only the text explains the
    // failure.
    if (!r.sorted) r.refusal = "the board is not sorted at the end";
    return r;
}

}  // namespace bowlful::moves
