// The page's side of the game's platform services (WebUrlOpener, WebShare): links open in a new tab, and
// a share goes to the browser's share sheet where it has one, else to the clipboard. The engine calls
// these on the page's main thread in the frame after the player's tap, while that tap still counts as
// the gesture browsers ask for before they open a tab, a share sheet or the clipboard.
Module['quibbloServices'] = {
  // Opens url in a new tab that gets no handle on the game's page (window.opener stays null there).
  openUrl: function (url) {
    window.open(url, '_blank', 'noopener');
  },

  // 1: handed to the share sheet (it tells the player what happens); 2: on the clipboard; 0: neither.
  share: function (text) {
    const data = { text: text };
    if (typeof navigator.share === 'function' && (!navigator.canShare || navigator.canShare(data))) {
      navigator.share(data).then(
        function () { out('[info] Share => the share sheet is done'); },
        function (e) {
          // The player closing the sheet is no fault.
          if (e && e.name === 'AbortError') out('[info] Share => the share sheet was closed');
          else err('[warning] Share => the share sheet failed: ' + e);
        });
      return 1;
    }
    return Module['quibbloServices'].copy(text) ? 2 : 0;
  },

  // Puts text on the clipboard through a hidden text field; true when the browser says it copied. The
  // copy is synchronous, so the game's "copied" notice is only ever shown for a copy that was made.
  copy: function (text) {
    const field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.style.cssText = 'position: fixed; top: 0; left: 0; opacity: 0; pointer-events: none;';
    const focused = document.activeElement;
    document.body.appendChild(field);
    field.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (e) {
      copied = false;
    }
    field.remove();
    // The keys go back to where they went before.
    if (focused && typeof focused.focus === 'function') focused.focus({ preventScroll: true });
    return copied;
  },
};

// Full screen in the page: the browser's Fullscreen API on the page's stage (the canvas with the page's
// notices over it), and the phone held in landscape where the browser lets a page lock it. The game asks
// on the page's main thread in the frame after the player's tap, which still counts as the gesture that
// browsers ask for; the state is always the document's own, so leaving by the browser's gesture shows.
Module['quibbloScreen'] = {
  setFullscreen: function (on) {
    const stage = document.getElementById('stage');
    if (on && !document.fullscreenElement && stage && stage.requestFullscreen) {
      stage.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }, function (e) {
        err('[warning] Screen => the browser did not go full screen: ' + e);
      });
    } else if (!on && document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function () {});
    }
  },

  isFullscreen: function () {
    return !!document.fullscreenElement;
  },
};

// The safe area (the page's --safe-* insets, the browser's env(safe-area-inset-*) unless set otherwise),
// told to the game in CSS pixels once it runs and whenever an inset changes: each inset is the length of a
// line of the page's own (#safe-area), whose length a ResizeObserver watches, so the phone turned round,
// full screen or a page that sets the insets all reach the game without its asking on every frame.
(function () {
  if (typeof window !== 'object' || typeof document !== 'object') return;  // the game's threads load it too
  var told = null;
  function tell() {
    var lines = document.querySelectorAll('#safe-area i');
    if (lines.length !== 4 || typeof Module['_quibblo_safe_area'] !== 'function') return;
    var insets = Array.prototype.map.call(lines, function (line) { return line.getBoundingClientRect().width; });
    if (told && insets.every(function (v, i) { return v === told[i]; })) return;
    told = insets;
    Module['_quibblo_safe_area'](insets[0], insets[1], insets[2], insets[3]);
  }
  Module['quibbloScreen'].safeArea = function () { return told ? told.slice() : null; };
  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(function () {
    tell();
    if (typeof ResizeObserver === 'function') {
      var watch = new ResizeObserver(tell);
      document.querySelectorAll('#safe-area i').forEach(function (line) { watch.observe(line); });
    }
    window.addEventListener('resize', tell);
  });
})();
