#pragma once
// The page's sync: the client of profile/Sync.h over the browser's fetch (web/page.js), its
// kept file beside the save in the IndexedDB folder. The server is the one the player set, or
// else the page's own origin when bowlful-server serves the page (page.js looks); on any other
// host there is none and the page does not sync.
//
// Syncs as the page loads, a few seconds after each commit, every minute while open, when the
// network comes back, when the tab is shown and when it is hidden; what comes back merges
// into the save, and the folder goes back to IndexedDB after the kept file is written.

#include "platform/prefs.h"

namespace bowlful::web {

// At start: from what the kept file says, the client at once, or a look at the page's origin
// first, or nothing (the player turned it off).
void startPageSync(platform::PrefStore& store);
// Every pass of the game: starts what is due, takes in what came back.
void tickPageSync();

}  // namespace bowlful::web
