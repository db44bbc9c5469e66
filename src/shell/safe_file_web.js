// The browser's side of the web safe write (safe_file_web.cpp), on the
// page's main thread (emscripten --js-library). The player's files live in
// the site's IndexedDB database "tiro-ao-balao", object store "files", each
// under its path ("docs/Register_File.dat") as its bytes (a Uint8Array).
// Writers take turns through the Web Lock "tiro-ao-balao-files". A write is
// reported kept only once its transaction has committed.
mergeInto(LibraryManager.library, {
  $tiroStorage: {
    database: 'tiro-ao-balao',
    store: 'files',
    lock: 'tiro-ao-balao-files',
    // As long as a game on the desktop waits for another's save.
    turnWait: 10000,
    REFUSED: 0, FOUND: 1, ABSENT: 2, KEPT: 3,
    // The writes the holders of a turn are to make, by their exchange.
    answers: {},

    request: function (request) {
      return new Promise(function (resolve, reject) {
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
      });
    },
    // One transaction on the store, closed when it is done; resolves when it
    // has committed, rejects when the browser refuses or aborts it.
    transact: function (mode, work) {
      if (typeof indexedDB === 'undefined' || !indexedDB) return Promise.reject(new Error('no IndexedDB'));
      var opening = indexedDB.open(tiroStorage.database, 1);
      opening.onupgradeneeded = function () { opening.result.createObjectStore(tiroStorage.store); };
      return tiroStorage.request(opening).then(function (db) {
        return new Promise(function (resolve, reject) {
          var transaction = db.transaction(tiroStorage.store, mode, { durability: 'strict' });
          var result = work(transaction.objectStore(tiroStorage.store));
          transaction.oncomplete = function () { db.close(); resolve(result); };
          transaction.onerror = transaction.onabort = function () {
            db.close();
            reject(transaction.error || new Error('aborted'));
          };
        });
      });
    },
    get: function (key) {
      var value;
      return tiroStorage.transact('readonly', function (store) {
        var request = store.get(key);
        request.onsuccess = function () { value = request.result; };
      }).then(function () { return value; });
    },
    put: function (key, bytes) {
      return tiroStorage.transact('readwrite', function (store) { store.put(bytes, key); });
    },
    // Fills the exchange (its layout: done, status, bytes, size) and wakes its waiter.
    publish: function (exchange, status, value) {
      var at = exchange >> 2;
      HEAP32[at + 2] = 0;
      HEAP32[at + 3] = 0;
      if (status === tiroStorage.FOUND) {
        // Anything but bytes is no table at all.
        var bytes = ArrayBuffer.isView(value) ? new Uint8Array(value.buffer, value.byteOffset, value.byteLength)
                  : value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(0);
        var copy = _malloc(Math.max(bytes.length, 1));
        HEAPU8.set(bytes, copy);
        HEAP32[at + 2] = copy;
        HEAP32[at + 3] = bytes.length;
      }
      HEAP32[at + 1] = status;
      Atomics.store(HEAP32, at, 1);
      Atomics.notify(HEAP32, at);
    },
    found: function (value) {
      return value === undefined ? tiroStorage.ABSENT : tiroStorage.FOUND;
    },
  },

  tiro_storage_read__proxy: 'async',
  tiro_storage_read__sig: 'vii',
  tiro_storage_read__deps: ['$tiroStorage', 'malloc'],
  tiro_storage_read: function (key, exchange) {
    tiroStorage.get(UTF8ToString(key)).then(function (value) {
      tiroStorage.publish(exchange, tiroStorage.found(value), value);
    }, function () {
      tiroStorage.publish(exchange, tiroStorage.REFUSED);
    });
  },

  tiro_storage_take_turn__proxy: 'async',
  tiro_storage_take_turn__sig: 'vii',
  tiro_storage_take_turn__deps: ['$tiroStorage', 'malloc'],
  tiro_storage_take_turn: function (key, exchange) {
    var name = UTF8ToString(key);
    if (!navigator.locks) {
      tiroStorage.publish(exchange, tiroStorage.REFUSED);
      return;
    }
    var options = { signal: AbortSignal.timeout(tiroStorage.turnWait) };
    navigator.locks.request(tiroStorage.lock, options, function () {
      return tiroStorage.get(name).then(function (value) {
        var answer = new Promise(function (resolve) { tiroStorage.answers[exchange] = resolve; });
        tiroStorage.publish(exchange, tiroStorage.found(value), value);
        return answer.then(function (bytes) {
          return bytes && tiroStorage.put(name, bytes);
        }).then(function () {
          tiroStorage.publish(exchange, tiroStorage.KEPT);
        }, function () {
          tiroStorage.publish(exchange, tiroStorage.REFUSED);
        });
      }, function () {
        tiroStorage.publish(exchange, tiroStorage.REFUSED);
      });
    }).catch(function () {
      // No turn within the wait: nothing was read, nothing is written.
      tiroStorage.publish(exchange, tiroStorage.REFUSED);
    });
  },

  tiro_storage_write__proxy: 'async',
  tiro_storage_write__sig: 'viiii',
  tiro_storage_write__deps: ['$tiroStorage'],
  tiro_storage_write: function (exchange, bytes, size, write) {
    var answer = tiroStorage.answers[exchange];
    delete tiroStorage.answers[exchange];
    // A copy out of the shared memory, which IndexedDB cannot store.
    answer(write ? HEAPU8.slice(bytes, bytes + size) : null);
  },
});
