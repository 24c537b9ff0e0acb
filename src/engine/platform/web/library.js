// JavaScript the game's WebAssembly calls into (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL asks for the device pixel ratio to size the canvas in pixels; the page draws at most
  // PageResolution::kMaxDrawPixels, so a 3x phone screen does not draw 2532 x 1170.
  // SDL's sound (its EM_ASM code) calls these two: autoResumeAudioContext resumes the sound on the
  // player's first touch or key, dynCall runs the mixing callback.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var canvas = Module['canvas'];
    if (!canvas || !Module['_retro_page_draw_scale']) return ratio;
    var box = canvas.getBoundingClientRect();
    return Module['_retro_page_draw_scale'](box.width, box.height, ratio);
  },
});
