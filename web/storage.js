// The page's stored files: SDL's preference folder (/libsdl, where the game keeps its preferences) is
// kept in IndexedDB. It is read back before the game starts, and written whole each time the game has
// saved a file (DiskSync, after the file's rename), so a closed tab keeps the last saved state.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('quibblo-storage');
  FS.syncfs(true, function (e) {
    if (e) err("[warning] The page's stored preferences cannot be read: " + e);
    removeRunDependency('quibblo-storage');
  });
});

Module['quibbloStorage'] = {
  busy: false,
  again: false,

  // One copy at a time; a save asked for during one is made after it, so the last state always lands.
  save: function () {
    const self = Module['quibbloStorage'];
    if (self.busy) {
      self.again = true;
      return;
    }
    self.busy = true;
    FS.syncfs(false, function (e) {
      if (e) err('[error] The page cannot store the preferences: ' + e);
      self.busy = false;
      if (self.again) {
        self.again = false;
        self.save();
      }
    });
  },
};

// The tab hidden (another tab, the phone's home screen) or closed: a browser may drop a hidden page
// without another word, so the game saves its preferences now (quibblo_flush), and their copy into
// IndexedDB follows from that save.
(function () {
  // The game's threads load this script too; the tab's events reach the page's main thread only.
  if (typeof window !== 'object' || typeof document !== 'object') return;
  const flush = function () {
    if (Module['calledRun'] && typeof Module['_quibblo_flush'] === 'function') Module['_quibblo_flush']();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);
})();

// One tab stores at a time. The first tab takes the browser's lock on the game's storage and holds it
// until it is closed; another tab plays on what was stored and stores nothing (the game reads `writer`
// and says so on its menu), waiting in line for the lock. When the lock comes to it, it first reads what
// the closed tab stored last, and only then stores: the game's next save lays its own changes over that.
Module['preRun'].push(function () {
  const storage = Module['quibbloStorage'];
  const save = storage.save;
  storage.save = function () {
    if (storage.writer !== false) save();
  };
  if (!navigator.locks) {
    storage.writer = true;
    return;
  }
  const hold = function () {
    return new Promise(function () {});
  };
  addRunDependency('quibblo-storage-lock');
  navigator.locks.request('quibblo-storage', { ifAvailable: true }, function (lock) {
    storage.writer = !!lock;
    removeRunDependency('quibblo-storage-lock');
    if (lock) return hold();
    navigator.locks.request('quibblo-storage', function () {
      FS.syncfs(true, function (e) {
        if (e) err("[warning] The page's stored preferences cannot be read: " + e);
        storage.writer = true;
      });
      return hold();
    });
    return undefined;
  });
});
