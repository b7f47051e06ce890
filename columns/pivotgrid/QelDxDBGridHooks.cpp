/*
 * Builds the default hooks: calculated columns open through the grid itself, hints go to the
 * shared web hint, trace lines go to a terminal, and the layout-sharing hook stays empty.
 */
#include "columns/pivotgrid/QelDxDBGridHooks.h"

#include "columns/pivotgrid/QelDxDBGrid.h"
#include "ui/QelWebHint.h"

#include <cstdio>
#include <unistd.h>

TQelDxDBGridHooks TQelDxDBGridHooks::Defaults()
{
    TQelDxDBGridHooks hooks;
    hooks.OpenCalculatedColumns = [](TQelDxDBGrid *grid) { grid->EditCalculatedColumns(); };
    hooks.ShowWebHint = [](QWidget *target, const QRect &rect, bool cellMode, const QString &fallback,
                           const QString &helpKey, const QString &text) {
        EnsureWebHint()->ShowFor(target, rect, cellMode, fallback, helpKey, text);
    };
    hooks.Trace = [](const QString &line) {
        if (isatty(fileno(stdout))) {
            std::fputs(line.toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
            // Flushed line by line, so each step shows while the load still runs.
            std::fflush(stdout);
        }
    };
    return hooks;
}
