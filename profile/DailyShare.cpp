/*
 * Turns a finished daily puzzle into a chat message, built line by line in one string. shareText
 * words each fact through tr, so those lines follow the player's language, then adds the rows from
 * marks and ends with the address from dayLink.
 */
#include "profile/DailyShare.h"

#include <algorithm>

#include "platform/words.h"

namespace bowlful::daily {

using platform::tr;

namespace {

constexpr std::string_view kInParMark = "\U0001F7E9";    // green square: one of the fewest moves
constexpr std::string_view kOverParMark = "\U0001F7E8";  // yellow square: a move beyond them
constexpr std::string_view kStar = "\u2B50";
constexpr std::string_view kStreakMark = "\U0001F525";  // fire
constexpr std::string_view kBetween = " \u00b7 ";

std::string marks(int moves, int par) {
    std::string rows;
    // With 63 moves and par 14, this draws 14 green and 46 yellow marks in six rows, then " +3".
    const int shown = std::min(moves, kShareMarksShown);
    for (int i = 0; i < shown; ++i) {
        // Breaking before a mark, not after, leaves no empty row when the count is a multiple of
        // ten.
        if (i > 0 && i % kShareMarksPerRow == 0) rows += '\n';
        rows += i < par ? kInParMark : kOverParMark;
    }
    if (moves > shown) rows += " +" + std::to_string(moves - shown);
    return rows;
}

}  // namespace

std::string dayLink(std::string_view pageAddress, const platform::Date& day) {
    // Without a "#", find returns npos and substr keeps the whole address.
    return std::string(pageAddress.substr(0, pageAddress.find('#'))) + "#daily=" + platform::dateText(day);
}

std::string shareText(const Result& r, std::string_view pageAddress) {
    // A negative count reads as 0, which also leaves out the marks.
    const int moves = std::max(r.moves, 0);
    const bool parKnown = r.par > 0;
    std::string text = tr("Bowlful daily puzzle {}", {platform::dateText(r.date)}) + "\n";
    if (parKnown) {
        text += tr("Moves {} \u00b7 Fewest {}", {std::to_string(moves), std::to_string(r.par)});
        if (moves <= r.par) text += " " + std::string(kStar);
    } else {
        text += tr("Moves {}", {std::to_string(moves)});
    }
    text += "\n";
    text += r.hints > 0 ? tr("Hints {}", {std::to_string(r.hints)}) : tr("No hints");
    text += kBetween;
    text += r.extraBowl ? tr("Extra bowl") : tr("No extra bowl");
    text += "\n";
    if (r.streak > 0) text += tr("Streak {}", {std::to_string(r.streak)}) + " " + std::string(kStreakMark) + "\n";
    // Against par only when par is known: otherwise a row of marks would say nothing.
    if (parKnown && moves > 0) text += marks(moves, r.par) + "\n";
    text += dayLink(pageAddress, r.date);
    return text;
}

}  // namespace bowlful::daily
