# A small read-only file system, mounted with FUSE, that stops answering while its control file
# exists: every look at a file (getattr) but at its root, every listing (readdir) and every read
# waits until the control file is gone, as a network share or a file-system daemon that hangs.
# It holds a folder "Stack" of two text files, a folder "Apps" with a launcher its owner may run,
# and a folder "Pictures" with "icon.png", a red square of 16 pixels.
#   stalling_file_system.py MOUNT_POINT CONTROL_FILE
import errno, os, stat, struct, sys, time, zlib
from fusepy import FUSE, FuseOSError, Operations


def png(side, rgba):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(rgba) * side for _ in range(side))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


CONTROL = sys.argv[2]
NOW = time.time()
DIRS = {'/', '/Stack', '/Apps', '/Pictures'}
FILES = {'/Stack/a.txt': b'a', '/Stack/b.txt': b'bb',
         '/Apps/app.desktop': b'[Desktop Entry]\nType=Application\nName=Far App\nExec=true\n',
         '/Pictures/icon.png': png(16, (255, 0, 0, 255))}
EXECUTABLE = {'/Apps/app.desktop'}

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
            mode = 0o755 if path in EXECUTABLE else 0o644
            return dict(st_mode=stat.S_IFREG | mode, st_nlink=1, st_size=len(FILES[path]),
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
