// The page's downloads of asset groups (what draws a stage; one performer's clips), asked for by the game through
// WebAssetDownloads. downloads.json (made by scripts/web-assets.py) lists each group's one file, its size
// and SHA-256, and where each of the group's files lies in it. A group is fetched when the game first asks
// for it (a stage's pictures when its card is picked, its clips one performer at a time behind it), its progress told as it comes in; only once it is whole and its digest checked is it written into
// the page's file system, all of its files in one go, so the game never meets part of a group. A download
// that fails, or stalls, ends FAILED and can be asked for again.
//
// States, as DownloadState: 0 not started, 1 downloading, 2 ready, 3 failed.
(function () {
  // The game's threads load this script too; the downloads live on the page's main thread.
  if (typeof window !== 'object' || typeof document !== 'object') return;
  var NOT_STARTED = 0, DOWNLOADING = 1, READY = 2, FAILED = 3;
  var STALL_MS = 20000;  // no byte for this long: the download is given up, and can be asked for again
  var listing = null;
  var groups = {};

  function entry(name) {
    if (!groups[name]) groups[name] = { state: NOT_STARTED, received: 0, total: 0 };
    return groups[name];
  }

  // downloads.json, asked once; again after a failure.
  function readListing() {
    if (!listing) {
      listing = fetch('downloads.json').then(function (response) {
        if (!response.ok) throw new Error('downloads.json: HTTP ' + response.status);
        return response.json();
      });
      listing.then(function (list) {
        // A group the page does not list came with it: it is there.
        Object.keys(groups).forEach(function (name) {
          if (!list.groups[name] && groups[name].state === NOT_STARTED) groups[name].state = READY;
        });
      }, function () { listing = null; });
    }
    return listing;
  }

  // The group's file, read as it comes in, into one buffer of its listed size.
  function download(group, progress) {
    var controller = new AbortController();
    var stall = null;
    function watch() {
      clearTimeout(stall);
      stall = setTimeout(function () { controller.abort(); }, STALL_MS);
    }
    watch();
    return fetch(group.url, { signal: controller.signal }).then(function (response) {
      if (!response.ok) throw new Error(group.url + ': HTTP ' + response.status);
      var bytes = new Uint8Array(group.size);
      var reader = response.body.getReader();
      function pump() {
        return reader.read().then(function (chunk) {
          watch();
          if (chunk.done) return bytes;
          if (progress.received + chunk.value.length > group.size) throw new Error(group.url + ': longer than listed');
          bytes.set(chunk.value, progress.received);
          progress.received += chunk.value.length;
          return pump();
        });
      }
      return pump();
    }).then(function (bytes) {
      clearTimeout(stall);
      if (progress.received !== group.size)
        throw new Error(group.url + ': ' + progress.received + ' of ' + group.size + ' bytes');
      return bytes;
    }, function (e) {
      clearTimeout(stall);
      throw e.name === 'AbortError' ? new Error(group.url + ': stalled') : e;
    });
  }

  function checkDigest(group, bytes) {
    if (!(self.crypto && crypto.subtle)) return Promise.resolve(bytes);  // an insecure page: the size alone
    return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
      var hex = Array.prototype.map.call(new Uint8Array(digest), function (b) {
        return (b < 16 ? '0' : '') + b.toString(16);
      }).join('');
      if (hex !== group.sha256) throw new Error(group.url + ': damaged (its digest differs)');
      return bytes;
    });
  }

  // Every file of the group at once, in this one task: no frame of the game runs in between. A write that
  // fails takes back the ones before it.
  function install(root, group, bytes) {
    var written = [];
    try {
      group.files.forEach(function (file) {
        var path = root + '/' + file.path;
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes.subarray(file.offset, file.offset + file.size));
        written.push(path);
      });
    } catch (e) {
      written.forEach(function (path) { try { FS.unlink(path); } catch (ignored) {} });
      throw new Error('cannot write ' + group.url + ' into the page: ' + (e.message || e));
    }
  }

  function fetchGroup(name) {
    var progress = entry(name);
    if (progress.state === DOWNLOADING || progress.state === READY) return;
    progress.state = DOWNLOADING;
    progress.received = 0;
    progress.total = 0;
    readListing().then(function (list) {
      var group = list.groups[name];
      if (!group) {
        progress.state = READY;
        return;
      }
      progress.total = group.size;
      var started = performance.now();
      var throughWorker = controlled();
      return download(group, progress)
        .then(function (bytes) { return checkDigest(group, bytes); })
        .then(function (bytes) {
          install(list.root, group, bytes);
          progress.state = READY;
          console.log('[downloads] ' + name + ': ' + group.size + ' bytes in ' +
                      Math.round(performance.now() - started) + ' ms');
          if (!throughWorker) keepForTheNextVisit(group);
        });
    }).catch(function (e) {
      console.log('[downloads] ' + name + ' failed: ' + (e.message || e));
      progress.state = FAILED;
    });
  }

  // A group an earlier visit downloaded is in the service worker's cache: it is put in the page's files at
  // start, as if fetched (from the cache, with its digest checked), so the game finds it there at once
  // rather than only once it asks, which it may do in the middle of a mix (the horror stage's files).
  function restoreCached() {
    if (typeof caches !== 'object') return;
    readListing().then(function (list) {
      Object.keys(list.groups).forEach(function (name) {
        var group = list.groups[name];
        caches.match(new URL(group.url, location.href).href).then(function (kept) {
          if (kept && entry(name).state === NOT_STARTED) fetchGroup(name);
        }, function () {});
      });
    }, function () {});
  }

  // What the game shows only later than its first screen (downloads.json's "later": the full-screen ads'
  // pictures) comes in behind it, once the game runs; asked again when the link comes back after a failure.
  function fetchLater() {
    readListing().then(function (list) {
      if (list.groups.later) fetchGroup('later');
    }, function () {});
  }
  window.addEventListener('online', function () {
    if (entry('later').state === FAILED) fetchLater();
  });

  Module['quibbloDownloads'] = {
    progress: function (name) { return entry(name); },
    fetch: fetchGroup,
  };
  readListing().catch(function () {});
  // Once the game runs: its files are in place, so the restored ones land beside them.
  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(restoreCached);
  // Behind the first screen: its own bytes and the game's start have the link and the CPU to themselves.
  // Should the game never say its first screen is drawn, a while after it runs will do.
  var behind = false;
  function behindTheFirstScreen() {
    if (behind) return;
    behind = true;
    registerWorker();
  }
  if (Module['quibbloFirstScreen']) Module['quibbloFirstScreen'](behindTheFirstScreen);
  Module['postRun'].push(function () { setTimeout(behindTheFirstScreen, 20000); });

  // What the page loaded is kept for the next visit (web/service-worker.js), from behind the first screen:
  // its WebAssembly and files are in by then, so the worker's install finds them in the browser's cache and
  // asks the host only whether they are still the same. Registered at the page's load, which comes long
  // before they are in, it fetched both a second time beside the page's own downloads, on a first visit on
  // a phone's link as much again as the first screen itself. The first screen's later pictures are fetched
  // once it serves the page, so that it keeps them.
  var workerServes = null;
  function registerWorker() {
    if (!('serviceWorker' in navigator && window.isSecureContext)) {
      fetchLater();
      return;
    }
    navigator.serviceWorker.register('service-worker.js').catch(function (e) {
      console.log('[downloads] no service worker: ' + (e.message || e));
    });
    servedByTheWorker().then(fetchLater);
  }
  function controlled() {
    return 'serviceWorker' in navigator && !!navigator.serviceWorker.controller;
  }
  // Resolves once the worker serves the page (it takes it over as it starts), or after a while without.
  function servedByTheWorker() {
    if (!workerServes) {
      workerServes = new Promise(function (resolve) {
        if (controlled()) return resolve(true);
        navigator.serviceWorker.addEventListener('controllerchange', function () { resolve(true); });
        setTimeout(function () { resolve(controlled()); }, 30000);
      });
    }
    return workerServes;
  }
  // A download that came before the worker served the page is asked for once more through it, for it to
  // keep: from the browser's cache, the host asked only whether it is still the same.
  function keepForTheNextVisit(group) {
    if (!('serviceWorker' in navigator && window.isSecureContext)) return;
    servedByTheWorker().then(function (serves) {
      if (!serves) return;
      fetch(group.url).then(function (response) { return response.arrayBuffer(); }).catch(function () {});
    });
  }
})();
