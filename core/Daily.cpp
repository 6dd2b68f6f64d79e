/*
 * Derives a day's deal key, weekday and board size by arithmetic alone and feeds them to planDeal.
 */
#include "core/Daily.h"

namespace bowlful::daily {

int dealKeyOfDay(int dayNumber) { return -1 - dayNumber; }

int weekdayOfDay(int dayNumber) {
    // Day 4 gives 0, a Monday; day -4 gives -1, which the next line lifts to 6.
    const int fromMonday = (dayNumber + 3) % 7;  // day 0 was a Thursday
    return fromMonday < 0 ? fromMonday + 7 : fromMonday;
}

int boardOfDay(int dayNumber) { return 8 + weekdayOfDay(dayNumber); }

DealShape dealShapeOfDay(int dayNumber) {
    const int bowls = boardOfDay(dayNumber);
    return {bowls - 2, bowls + 1, {}};
}

DealPlan dealOfDay(int dayNumber) { return planDeal(dealKeyOfDay(dayNumber), dealShapeOfDay(dayNumber)); }

}  // namespace bowlful::daily
