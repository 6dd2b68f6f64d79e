// JavaScript the page's C++ calls into (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio wants these from emscripten's runtime without naming them itself: it resumes
  // the browser's audio on the first touch or click, as browsers require.
  bowlful_keep_audio_runtime__deps: ["$autoResumeAudioContext", "$dynCall"],
  bowlful_keep_audio_runtime: function () {},
  // The body of a sync server's answer (web/page.js holds it) in the game's memory, malloc'd:
  // a save is too long to pass on the stack as ccall's strings go.
  bowlful_sync_body__deps: ["$stringToNewUTF8"],
  bowlful_sync_body: function (id) {
    return stringToNewUTF8(Module.bowlfulSyncBody(id));
  },
});
