#!/usr/bin/env python3
"""A bulletin board's node for one call, as far as a door sees it.

Listens on the loopback, takes one telnet caller, negotiates as boards do
(WILL ECHO, WILL SGA, DO NAWS, DO TTYPE, refusing the rest), writes the
caller's DOOR32.SYS and starts the door, either with the socket passed only
by its descriptor (DOOR32.SYS comm type 2, standard input and output on
/dev/null) or with the socket as its standard input and output (comm type 0
and --telnet: a board that passes telnet through). Writes the door's exit
code when it ends and hangs up.

usage: board.py handle|stdio DIR PORTFILE CODEFILE DOOR [DOOR ARGUMENTS...]
"""
import os
import select
import socket
import subprocess
import sys
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31


def negotiate(conn):
    """The board's offers, and answers to the caller's, for up to 2 s or
    until the caller told its window size and terminal type."""
    conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS, IAC, DO, TTYPE]))
    asked = {(WILL, ECHO), (WILL, SGA), (DO, NAWS), (DO, TTYPE)}
    told_size = told_type = False
    pending = b""
    until = time.monotonic() + 2
    while time.monotonic() < until and not (told_size and told_type):
        ready, _, _ = select.select([conn], [], [], 0.1)
        if not ready:
            continue
        data = conn.recv(4096)
        if not data:
            raise SystemExit("the caller hung up while the board negotiated")
        pending += data
        while IAC in pending:
            at = pending.index(IAC)
            rest = pending[at:]
            if len(rest) < 2:
                break
            command = rest[1]
            if command in (WILL, WONT, DO, DONT):
                if len(rest) < 3:
                    break
                option = rest[2]
                pending = pending[:at] + rest[3:]
                if command == WILL and option == TTYPE:
                    conn.sendall(bytes([IAC, SB, TTYPE, 1, IAC, SE]))
                # An offer the board did not make gets its refusal; answers to its own get none.
                if command == WILL and (DO, option) not in asked:
                    conn.sendall(bytes([IAC, DONT, option]))
                elif command == DO and (WILL, option) not in asked:
                    conn.sendall(bytes([IAC, WONT, option]))
            elif command == SB:
                end = rest.find(bytes([IAC, SE]))
                if end < 0:
                    break
                body = rest[2:end]
                told_size |= body[:1] == bytes([NAWS])
                told_type |= body[:1] == bytes([TTYPE])
                pending = pending[:at] + rest[end + 2:]
            else:
                pending = pending[:at] + rest[2:]


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("handle", "stdio"):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    mode, directory, port_file, code_file, door = sys.argv[1:6]
    door_args = sys.argv[6:]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(port_file + ".part", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".part", port_file)
    listener.settimeout(60)
    conn, _ = listener.accept()
    listener.close()
    negotiate(conn)

    fd = conn.fileno()
    comm = "2\r\n%d" % fd if mode == "handle" else "0\r\n0"
    with open(os.path.join(directory, "DOOR32.SYS"), "w", newline="") as f:
        f.write(comm + "\r\n38400\r\nE2E Board 1.0\r\n1\r\nVerdant Hilk\r\nvh\r\n50\r\n30\r\n1\r\n3\r\n")
    args = [door, "--door", "DOOR32.SYS"] + door_args
    with open(os.path.join(directory, "door.log"), "w") as log:
        if mode == "handle":
            door_process = subprocess.Popen(args, cwd=directory, pass_fds=(fd,), stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=log)
        else:
            door_process = subprocess.Popen(args + ["--telnet"], cwd=directory, stdin=conn, stdout=conn, stderr=log)
        code = door_process.wait()
    with open(code_file, "w") as f:
        f.write("%d\n" % code)
    conn.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
