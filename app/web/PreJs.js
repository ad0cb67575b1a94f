// Runs inside the game's module before main: the data folder is the browser's storage (IndexedDB),
// read back before the game opens its store.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('vantage-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('vantage: the saved data could not be read back (' + error + '); starting fresh');
    removeRunDependency('vantage-data');
  });
});
