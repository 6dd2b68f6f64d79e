#pragma once
// The puzzle of the day as a rule: which board a day plays and the deal it deals. A day is its
// day number (0 for 1970-01-01, a Thursday); the calendar that turns a date into one lives
// with the caller.
//
// - The deal: the level's deal keyed by -1 minus the day number instead of a level number.
//   Levels are 1 and up, so no day ever deals a level's board and the level sequence never
//   moves.
// - The board: Monday the smallest of the week (board 8, six colours) and one board larger
//   each day to Sunday's largest (board 14, twelve colours); every large board keeps two bowls
//   empty beside the extra bowl.

#include "core/Deal.h"

namespace bowlful::daily {

int dealKeyOfDay(int dayNumber);
// 0 for Monday .. 6 for Sunday.
int weekdayOfDay(int dayNumber);
// The size of the board the day plays: 8 on a Monday .. 14 on a Sunday.
int boardOfDay(int dayNumber);
DealShape dealShapeOfDay(int dayNumber);
// The day's whole deal, checked fair.
DealPlan dealOfDay(int dayNumber);

}  // namespace bowlful::daily
