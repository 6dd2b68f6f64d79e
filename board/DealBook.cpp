/*
 * Keeps one list of level notes for the whole run, keyed by level and shape together, so the same
 * level on another shape has its own entry.
 */
#include "board/DealBook.h"

namespace bowlful {

namespace {

struct Book {
    std::vector<LevelNotes> levels;  // newest last
    long checked = 0;
};

Book& book() {
    static Book b;
    return b;
}

LevelNotes* findNotes(int level, const DealShape& shape) {
    for (LevelNotes& n : book().levels)
        if (n.level == level && n.shape == shape) return &n;
    return nullptr;
}

}  // namespace

// The pointer leads into the list itself; a later addDeal or forget can invalidate it.
const LevelNotes* DealBook::find(int level, const DealShape& shape) { return findNotes(level, shape); }

void DealBook::addDeal(int level, const DealShape& shape, const DealPlan& plan) {
    Book& b = book();
    // Counted before the lookup, so dealing a known level again still counts.
    ++b.checked;
    if (findNotes(level, shape)) return;
    if (b.levels.size() == kLevelsKept) b.levels.erase(b.levels.begin());
    b.levels.push_back({level, shape, plan, 0, {}});
}

void DealBook::addPar(int level, const DealShape& shape, const std::vector<rules::Move>& way) {
    // Does nothing when the level's notes have already been dropped.
    if (LevelNotes* n = findNotes(level, shape)) {
        n->par = static_cast<int>(way.size());
        n->parWay = way;
    }
}

long DealBook::dealsChecked() { return book().checked; }

void DealBook::forget() { book() = Book{}; }

}  // namespace bowlful
