# A small read-only file system, mounted with FUSE, that stops answering while its control file
# exists: every look at a file (getattr) but at its root, every listing (readdir) and every read
# waits until the control file is gone, as a network share or a file-system daemon that hangs.
#   stalling_file_system.py MOUNT_POINT CONTROL_FILE
import errno, os, stat, sys, time
from fusepy import FUSE, FuseOSError, Operations

CONTROL = sys.argv[2]
NOW = time.time()
DIRS = {'/', '/Stack'}
FILES = {'/Stack/a.txt': b'a', '/Stack/b.txt': b'bb'}

class Stalling(Operations):
    def _wait(self):
        while os.path.exists(CONTROL):
            time.sleep(0.05)

    def getattr(self, path, fh=None):
        if path != '/':
            self._wait()
        if path in DIRS:
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_atime=NOW, st_mtime=NOW, st_ctime=NOW)
        if path in FILES:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(FILES[path]),
                        st_atime=NOW, st_mtime=NOW, st_ctime=NOW)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self._wait()
        prefix = path.rstrip('/') + '/'
        return ['.', '..'] + [p[len(prefix):] for p in sorted(DIRS | set(FILES))
                              if p != path and p.startswith(prefix) and '/' not in p[len(prefix):]]

    def read(self, path, size, offset, fh):
        self._wait()
        return FILES[path][offset:offset + size]

FUSE(Stalling(), sys.argv[1], foreground=True, nothreads=False)
