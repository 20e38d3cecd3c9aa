// Runs inside the game's module before main: the file system the game sees in a browser.
//   /data  the persistent data folder (settings), kept in the browser's IndexedDB
//   /run   files of this run: a scripted input fetched from the page's folder, the trace and
//          screenshot the run writes (shown in the page when it ends, for tests)
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  FS.mkdir('/run');
  addRunDependency('data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('freerun: the saved data could not be read: ' + err);
    removeRunDependency('data');
    setInterval(function () {
      if (freerunSavesPending === 0) freerunSaveData();
    }, 2000);
  });
  var input = Module.freerunInputUrl;
  if (input) {
    addRunDependency('input');
    fetch(input)
      .then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      })
      .then(function (data) {
        FS.writeFile('/run/input.json', new Uint8Array(data));
        removeRunDependency('input');
      })
      .catch(function (e) {
        // The run cannot start without it: the page shows why instead of waiting.
        Module.freerunFail(1, 'cannot read the scripted input ' + input + ': ' + e.message);
      });
  }
});

// Settings written by the game reach IndexedDB a moment later, and when the page is hidden. The
// copies run one after the other; the promise is kept when everything written so far is stored.
var freerunSaves = Promise.resolve();
var freerunSavesPending = 0;
function freerunSaveData() {
  freerunSavesPending += 1;
  freerunSaves = freerunSaves.then(function () {
    return new Promise(function (resolve) {
      FS.syncfs(false, function (err) {
        freerunSavesPending -= 1;
        if (err) console.warn('freerun: the data could not be saved: ' + err);
        resolve();
      });
    });
  });
  return freerunSaves;
}
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') freerunSaveData();
});

// Reads a file of the run back as text or a data URL (empty when the run did not write it).
Module.freerunReadFile = function (path, asDataUrl) {
  if (!path || !FS.analyzePath(path).exists) return '';
  var bytes = FS.readFile(path);
  if (!asDataUrl) return new TextDecoder().decode(bytes);
  var s = '';
  for (var i = 0; i < bytes.length; i += 0x8000) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return 'data:image/png;base64,' + btoa(s);
};
Module.freerunSaveData = freerunSaveData;
