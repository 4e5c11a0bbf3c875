# A file system in memory, mounted with FUSE, that refuses to grow past its capacity (ENOSPC)
# while its control file exists: a disk that fills up and frees again at a test's word.
#   full_file_system.py MOUNT_POINT CONTROL_FILE [CAPACITY_BYTES]
import errno, os, stat, sys, time
from fusepy import FUSE, FuseOSError, Operations
CONTROL = sys.argv[2]
CAPACITY = int(sys.argv[3]) if len(sys.argv) > 3 else 4096
class Full(Operations):
    def __init__(self):
        now = time.time()
        self.files = {}
        self.dirs = {'/': now}
    def _used(self):
        return sum(len(d) for d in self.files.values())
    def getattr(self, path, fh=None):
        now = time.time()
        if path in self.dirs:
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_atime=now, st_mtime=now, st_ctime=now)
        if path in self.files:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(self.files[path]),
                        st_atime=now, st_mtime=now, st_ctime=now)
        raise FuseOSError(errno.ENOENT)
    def readdir(self, path, fh):
        prefix = path.rstrip('/') + '/'
        names = [p[len(prefix):] for p in list(self.files) + list(self.dirs)
                 if p != path and p.startswith(prefix) and '/' not in p[len(prefix):]]
        return ['.', '..'] + names
    def mkdir(self, path, mode):
        self.dirs[path] = time.time()
    def create(self, path, mode, fi=None):
        self.files[path] = b''
        return 0
    def open(self, path, flags):
        if path not in self.files:
            raise FuseOSError(errno.ENOENT)
        return 0
    def read(self, path, size, offset, fh):
        return self.files[path][offset:offset + size]
    def write(self, path, data, offset, fh):
        old = self.files[path]
        new = old[:offset].ljust(offset, b'\0') + data + old[offset + len(data):]
        if os.path.exists(CONTROL) and self._used() - len(old) + len(new) > CAPACITY:
            raise FuseOSError(errno.ENOSPC)
        self.files[path] = new
        return len(data)
    def truncate(self, path, length, fh=None):
        self.files[path] = self.files[path][:length].ljust(length, b'\0')
    def unlink(self, path):
        del self.files[path]
    def rename(self, old, new):
        self.files[new] = self.files.pop(old)
    def chmod(self, path, mode):
        return 0
    def chown(self, path, uid, gid):
        return 0
    def utimens(self, path, times=None):
        return 0
    def fsync(self, path, datasync, fh):
        return 0
    def flush(self, path, fh):
        return 0
    def release(self, path, fh):
        return 0
    def statfs(self, path):
        return dict(f_bsize=512, f_frsize=512, f_blocks=8, f_bfree=0, f_bavail=0)
FUSE(Full(), sys.argv[1], foreground=True, nothreads=True)
