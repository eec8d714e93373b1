#!/usr/bin/env python3
"""`less +G` on a log read from a pipe, in a pseudo-terminal: the time from
the start until the screen shows the log's last line. Usage:
compare-with-less.py LOGFILE (the file bench_logviewer writes with
HX_LOG_BENCH_FILE set)."""
import os, pty, select, sys, time

log = open(sys.argv[1], 'rb').read()
marker = b'END OF THE LOG'
start = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    os.environ['LESS'] = ''
    os.environ['TERM'] = 'xterm'
    os.environ['LINES'] = '40'
    os.environ['COLUMNS'] = '160'
    reader, writer = os.pipe()
    if os.fork() == 0:
        os.close(reader)
        with os.fdopen(writer, 'wb') as w:
            w.write(log)
        os._exit(0)
    os.close(writer)
    os.dup2(reader, 0)
    os.execvp('less', ['less', '+G'])
seen = b''
while True:
    ready, _, _ = select.select([fd], [], [], 60)
    if not ready:
        print('timed out'); break
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    seen = (seen + chunk)[-4096:]
    if marker in seen:
        elapsed = time.monotonic() - start
        break
# less's own peak, before it quits (the process feeding the pipe aside).
peak = 0
for line in open(f'/proc/{pid}/status'):
    if line.startswith('VmHWM:'):
        peak = int(line.split()[1])
os.write(fd, b'q')
os.waitpid(pid, 0)
print(f'less +G: {elapsed * 1000:.0f} ms to the last line of {len(log) / 1048576:.1f} MB; '
      f'peak {peak / 1024:.0f} MB ({peak * 1024 / len(log):.2f} x the log)')
