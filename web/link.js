// A shared mix: the page opened with "#mix=..." in its address hands the address to the game as
// --open, which plays it once the age is known (the fragment never reaches the server). Another shared
// link opened in the same tab changes only the fragment: the page starts again on it.
(function () {
  if (typeof document === 'undefined') return;  // the page's workers start no game
  var shared = function () { return /^#(.*&)?mix=/.test(location.hash); };
  if (shared()) Module['arguments'] = (Module['arguments'] || []).concat(['--open', location.href]);
  var opened = location.hash;
  addEventListener('hashchange', function () {
    if (shared() && location.hash !== opened) location.reload();
  });
})();
