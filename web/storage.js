// The page's stored files: SDL's preference folder (/libsdl, where the game keeps its preferences and
// its kept mixes) is kept in IndexedDB. It is read back before the game starts, and each time the game
// has saved a file (DiskSync, after the file's rename) what changed is written into IndexedDB at once,
// in that same call: a player who reloads or closes the tab the moment the game said "Mix kept!" finds
// the mix on the next visit. (A copy made later, after a read of what IndexedDB holds, was still on its
// way when a reload came soon after, and was lost: the page is gone before the copy starts.)
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('quibblo-storage');
  Module['quibbloStorage'].load(function (e) {
    if (e) err("[warning] The page's stored preferences cannot be read: " + e);
    removeRunDependency('quibblo-storage');
  });
});

Module['quibbloStorage'] = {
  root: '/libsdl',
  // What IndexedDB holds, as of the last write asked of it: for each path, the state of the file or
  // folder it was written from (see `state`). Null until IndexedDB was read.
  stored: null,
  // Writes asked of IndexedDB and not yet landed, and who waits for them (`landed`).
  pending: 0,
  waiting: [],

  // What a file or folder is now: a file saved again is a new one (the game writes a copy and renames
  // it over the old), or at least has a new time, so a change is seen even within one millisecond.
  state: function (stat) {
    return stat.ino + ':' + stat.mtime.getTime() + ':' + stat.size;
  },

  // Every file and folder under the root, with its state.
  local: function () {
    const self = Module['quibbloStorage'];
    const found = {};
    const look = [self.root];
    while (look.length) {
      const folder = look.pop();
      for (const name of FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) look.push(path);
        found[path] = self.state(stat);
      }
    }
    return found;
  },

  // Reads what IndexedDB holds into the root (what is only in the page's memory is dropped), and from
  // then on knows what IndexedDB holds.
  load: function (callback) {
    const self = Module['quibbloStorage'];
    const mount = FS.lookupPath(self.root).node.mount;
    self.stored = null;
    FS.syncfs(true, function (e) {
      // The root now holds what IndexedDB does, path for path; IDBFS opened the database and keeps it.
      // A read cut off half way: what the game saves is written all the same, and nothing is removed.
      if (IDBFS.dbs[mount.mountpoint]) self.stored = e ? {} : self.local();
      callback(e || null);
    });
  },

  // Writes what changed under the root since the last write into IndexedDB, in one transaction asked
  // for before this returns (IndexedDB runs transactions on the same store in the order they were asked
  // for, so the last one asked for is what stays).
  save: function () {
    const self = Module['quibbloStorage'];
    if (self.stored === null) return;  // not read yet: nothing the game saved can be written over it
    let now;
    try {
      now = self.local();
    } catch (e) {
      err('[error] The page cannot store the preferences: ' + e);
      return;
    }
    const put = Object.keys(now).filter((path) => self.stored[path] !== now[path]).sort();
    const gone = Object.keys(self.stored).filter((path) => !(path in now)).sort().reverse();
    if (!put.length && !gone.length) return;
    const db = IDBFS.dbs[FS.lookupPath(self.root).node.mount.mountpoint];
    const failed = function (e) {
      err('[error] The page cannot store the preferences: ' + e);
      // Not known to be stored: written again by the next save (NaN equals no state).
      for (const path of put.concat(gone)) self.stored[path] = NaN;
    };
    let transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      // Folders before the files in them, files before the folders they leave (IDBFS's own order).
      for (const path of put) {
        IDBFS.loadLocalEntry(path, function (e, entry) {
          if (e) throw e;
          files.put(entry, path);  // the entry is copied here and now: a later change is the next save's
        });
      }
      for (const path of gone) files.delete(path);
    } catch (e) {
      if (transaction) transaction.abort();
      failed(e);
      return;
    }
    for (const path of put) self.stored[path] = now[path];
    for (const path of gone) delete self.stored[path];
    self.pending++;
    const over = function () {
      if (--self.pending === 0) self.waiting.splice(0).forEach((resolve) => resolve());
    };
    transaction.oncomplete = over;
    transaction.onabort = function () {
      failed(transaction.error || 'the write was cut off');
      over();
    };
    // Nothing more comes into it: IndexedDB may land it now rather than when this task ends.
    if (typeof transaction.commit === 'function') transaction.commit();
  },

  // Resolves once every write asked for so far has landed in IndexedDB (or failed, which is logged).
  landed: function () {
    const self = Module['quibbloStorage'];
    return self.pending === 0 ? Promise.resolve() : new Promise((resolve) => self.waiting.push(resolve));
  },
};

// The tab hidden (another tab, the phone's home screen) or closed: a browser may drop a hidden page
// without another word, so the game saves its preferences now (quibblo_flush), and that save writes
// them into IndexedDB before the page goes.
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
      storage.load(function (e) {
        if (e) err("[warning] The page's stored preferences cannot be read: " + e);
        storage.writer = true;
      });
      return hold();
    });
    return undefined;
  });
});
