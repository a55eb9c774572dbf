#pragma once

#include <QStringList>

// The peak memory of one piece of work, measured in a process of its own: the
// benchmark program runs itself with `--peak-child` and the work's arguments, so that
// nothing the parent holds counts.

// True when this run is such a child: argv[1] is `--peak-child` and `argc` is what the
// work takes (the program, the flag and its arguments).
bool IsPeakChild(int argc, char **argv, int expectedArgc);

// In the child: the peak resident set so far (VmHWM) in KiB; 0 when it cannot be read.
long PeakResidentKib();

// In the child, after the work: prints the peak resident set (VmHWM) in KiB. VmHWM
// belongs to this program's memory alone; getrusage's maximum would carry over the
// parent's size from before exec. 0, or 1 when it cannot be read.
int PrintPeakResident();

// In the parent: runs the child with `arguments` after the flag; its peak in MiB, or -1
// when it failed.
double ChildPeakMib(const QStringList &arguments = {});
// The same for a child that prints several lines; empty when it failed.
QStringList ChildLines(const QStringList &arguments);
