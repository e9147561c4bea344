#!/usr/bin/env python3
"""The Windows command-line tool under Wine, told to stop twice while it
writes its outputs: Wine hands a SIGINT to a console program as Ctrl+C, so
the first stops the batch after the files under way and the second ends the
process at once. No working file ("~N.part") may be left in the batch folder.

  interrupt_wine.py --tool KORVANE-RESIZE.EXE --work DIR
"""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "..", "samples", "Kleiber_by_Lukas_Baubkus.jpg")
WINE_RUN = os.path.join(HERE, "..", "..", "scripts", "wine-run.sh")
NOTICE = b"Stopping after the files under way"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def working_files(program):
    return glob.glob(os.path.join(program, "*", "*.part"))


def wait_for_working_files_to_go(program):
    # A file removed while the conversion still holds it open loses its name
    # when the process's handles close. Windows closes them before the
    # process counts as ended; Wine's server does it a moment after the
    # Unix process is gone, later still when other programs keep it busy.
    deadline = time.monotonic() + 10
    while working_files(program) and time.monotonic() < deadline:
        time.sleep(0.02)
    return working_files(program)


def wait_for_working_file(program, tool):
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and tool.poll() is None:
        if working_files(program):
            return True
        time.sleep(0.002)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    sources, program = os.path.join(args.work, "src"), os.path.join(args.work, "program")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(sources)
    os.makedirs(program)
    # Big photos at 1/1 with two at a time: each output is being written for
    # the better part of a second.
    files = []
    for n in range(4):
        files.append(os.path.join(sources, "%d.jpg" % n))
        shutil.copyfile(SAMPLE, files[-1])
    command = [WINE_RUN, args.tool, "--no-open", "--jobs", "2", "--scale", "1/1", "--folder", windows_path(program)]
    tool = subprocess.Popen(command + [windows_path(f) for f in files], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    problems = []
    # wine-run.sh ends in exec: the pid is the Windows program's own.
    if not wait_for_working_file(program, tool):
        problems.append("no working file seen before the first Ctrl+C")
    tool.send_signal(signal.SIGINT)
    err = b""
    while NOTICE not in err:
        line = tool.stderr.readline()
        if not line:
            break
        err += line
    if NOTICE not in err:
        problems.append("no notice after the first Ctrl+C")
    if not wait_for_working_file(program, tool):
        problems.append("no working file seen before the second Ctrl+C")
    tool.send_signal(signal.SIGINT)
    err += tool.stderr.read()
    status = tool.wait()
    left = wait_for_working_files_to_go(program)
    if left:
        problems.append("working files left: " + ", ".join(os.path.basename(p) for p in left))
    outputs = glob.glob(os.path.join(program, "*", "*.jpg"))
    if len(outputs) >= len(files):
        problems.append("the batch ran to its end: %d outputs" % len(outputs))
    sys.stdout.write(err.decode("utf-8", "replace"))
    print("exit status %d" % status)
    for p in problems:
        print("PROBLEM: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
