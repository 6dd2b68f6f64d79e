// JavaScript the page's C++ calls into (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio wants these from emscripten's runtime without naming them itself: it resumes
  // the browser's audio on the first touch or click, as browsers require.
  bowlful_keep_audio_runtime__deps: ["$autoResumeAudioContext", "$dynCall"],
  bowlful_keep_audio_runtime: function () {},
});
