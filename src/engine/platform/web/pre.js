// The browser's side of the platform layer, run before the game's main (linked with --pre-js):
// where the game finds its data and keeps its saves, and how the saves reach persistent storage.
//
// The data package (retrograde.data) holds /assets, /generated (the sounds) and /fonts. The
// player's folder is /save, an IndexedDB file system: it is read back from the browser before main
// runs, and Platform::PersistFiles copies it to IndexedDB after every save of the preferences.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  ENV['RETROGRADE_ASSETS'] = '/assets';
  ENV['RETROGRADE_GENERATED'] = '/generated';
  ENV['RETRO_FONT_DIR'] = '/fonts';
  ENV['XDG_DATA_HOME'] = '/save';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('retrograde-saves');
  FS.syncfs(true, function(error) {
    if (error) err('[error] the saved game could not be read from the browser storage: ' + error);
    removeRunDependency('retrograde-saves');
  });
});

// One copy to IndexedDB at a time: a save made while one is under way is copied after it.
Module['persistFiles'] = (function() {
  var busy = false, again = false;
  function copy() {
    busy = true;
    FS.syncfs(false, function(error) {
      busy = false;
      if (error) err('[error] the game could not be saved in the browser storage: ' + error);
      if (again) {
        again = false;
        copy();
      } else if (Module['onFilesPersisted']) {
        Module['onFilesPersisted']();
      }
    });
  }
  return function() {
    if (busy)
      again = true;
    else
      copy();
  };
})();
