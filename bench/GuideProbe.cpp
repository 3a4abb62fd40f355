// Linked into the tuner next to PlaylistProbe.cpp, this takes, when BENCH_GUIDE is set, the
// figures of a guide given with --guide for the playlist named on the command line, prints them as
// "figure value" lines, then ends the program. Once the playlist's groups show, the first is
// clicked, so that the list shows its channels; then:
//   guide.now_shown_ms    process start (BENCH_T0, see Launch.cpp) to a channel's programme on now
//                         in the list: a row on view with its programme, and the view painted
//   guide.load_stall_ms   the longest stall of the event loop from the window's first frame to
//                         then
//   guide.rss_kb          resident memory once settled (BENCH_SETTLE_MS) after that
//   guide.peak_rss_kb     the process's peak resident memory by then
// Without a guide the channels shown stand for the programme, and the last two alone are printed:
// the same program's memory without the guide.

#include "ListFrames.h"
#include "ProcStat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

// The most that a guide's load may take here; a guide without the programme on now never shows.
constexpr int GiveUpMs = 180'000;

void print(const char *figure, double value) {
    std::printf("%s %.3f\n", figure, value);
    std::fflush(stdout);
}

class GuideProbe : public QObject {
public:
    GuideProbe()
        : QObject(qApp), t0_(qEnvironmentVariable("BENCH_T0").toLongLong()),
          guided_(QCoreApplication::arguments().contains(QStringLiteral("--guide"))) {
        frames_.afterPaint([this] { return list()->model()->rowCount() > 0; },
                           [this] { clickGroup(); });
        QTimer::singleShot(GiveUpMs, this, [] {
            std::fprintf(stderr, "bench: no programme on now shown in the list\n");
            QCoreApplication::exit(1);
        });
    }

private:
    QAbstractItemView *list() const { return frames_.list(); }

    void clickGroup() {
        const QModelIndex first = list()->model()->index(0, 0);
        const int groups = list()->model()->rowCount();
        frames_.afterPaint([this, groups] { return list()->model()->rowCount() != groups; },
                           [this] {
                               if (!guided_)
                                   return settle();
                               frames_.afterPaint([this] { return programmeOnView(); },
                                                  [this] { nowShown(); });
                           });
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(first).center());
    }

    // A row on view has a programme: the list gives none as a tooltip without a guide.
    bool programmeOnView() const {
        const int bottom = list()->viewport()->height();
        for (QModelIndex row = list()->indexAt(QPoint(1, 1));
             row.isValid() && list()->visualRect(row).top() < bottom;
             row = row.siblingAtRow(row.row() + 1)) {
            if (!row.data(Qt::ToolTipRole).toString().isEmpty())
                return true;
        }
        return false;
    }

    void nowShown() {
        print("guide.now_shown_ms", double(monotonicNs() - t0_) / 1e6);
        print("guide.load_stall_ms", frames_.watchdog().stallMs());
        settle();
    }

    void settle() {
        bool set = false;
        const int settle = qEnvironmentVariableIntValue("BENCH_SETTLE_MS", &set);
        QTimer::singleShot(set ? settle : 2000, this, [] {
            print("guide.rss_kb", double(rssKb(getpid())));
            print("guide.peak_rss_kb", double(statusKb(getpid(), "VmHWM:")));
            QCoreApplication::exit(0);
        });
    }

    const qint64 t0_;
    const bool guided_;
    ListFrames frames_;
};

void installProbe() {
    if (QCoreApplication::arguments().size() >= 2 && qEnvironmentVariableIsSet("BENCH_GUIDE"))
        new GuideProbe;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
