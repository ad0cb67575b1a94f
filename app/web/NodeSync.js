// The headless runner under node writes its data folder straight to the disk (NODERAWFS), where
// emscripten's own fsync and fdatasync return at once without syncing anything. A sync the store asks
// for reaches the disk here as it does in the native build: progress is on the disk once it says so.
mergeInto(LibraryManager.library, {
  $vantageSync__deps: ['$FS', '$ERRNO_CODES'],
  $vantageSync: function (fd, data) {
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    try {
      var fs = require('fs');
      if (data) fs.fdatasyncSync(stream.nfd);
      else fs.fsyncSync(stream.nfd);
      return 0;
    } catch (e) {
      return (e.code && ERRNO_CODES[e.code]) || {{{ cDefine('EIO') }}};
    }
  },
  fd_sync__deps: ['$vantageSync'],
  fd_sync: function (fd) {
    return vantageSync(fd, false);
  },
  __syscall_fdatasync__deps: ['$vantageSync'],
  __syscall_fdatasync: function (fd) {
    return -vantageSync(fd, true);
  },
});
