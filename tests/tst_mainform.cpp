// The window as it opens: every control where it belongs, the state start-up leaves, and the
// button that closes the side panel. The player is the stand-in, so this runs offscreen.

#include "app/Application.h"
#include "app/MainForm.h"
#include "form/Controls.h"
#include "form/Design.h"
#include "support/FakePlayer.h"
#include "support/Lists.h"
#include "tuner/GenreCombo.h"
#include "tuner/TunerList.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

using design::px;

// Each test slot gets a fresh MainForm built over a new FakePlayer, so no state from one slot
// carries into the next.
class TestMainForm : public QObject {
    Q_OBJECT

    FakePlayer *player = nullptr;
    MainForm *form = nullptr;
    // Valid only between init() and cleanup(), while form exists.
    const Controls &c() const { return form->controls(); }

private slots:
    // Qt Test calls init() before every test slot and cleanup() after it.
    void init() {
        player = new FakePlayer;
        form = new MainForm(*player);
    }
    // The form goes first because it holds a reference to the player it was built over; deleting
    // the player first would leave that reference dangling while the form is destroyed.
    void cleanup() {
        delete form;
        delete player;
    }

    void startUpState() {
        QCOMPARE(form->width(), 730);
        QCOMPARE(form->height(), 583);
        QCOMPARE(form->windowTitle(), "RURE DIVU");
        // The window icon is compared only after setUpApplication() has run; every check above it
        // needs nothing but the constructor.
        setUpApplication();
        QCOMPARE(form->windowIcon().availableSizes(), QList<QSize>({{16, 16}, {32, 32}}));
        QCOMPARE(c().lblChannelName->text(), "RURE DIVU");
        QCOMPARE(c().lblIndexNo->text(), "CH: - - - - -");
        // No event loop has run yet, so timeControl has not ticked; the clock label must already
        // hold a reading rather than the designed placeholder.
        QVERIFY(c().lblTime->text() != "00:00 Hrs");
        QVERIFY(!c().lblTime->text().isEmpty());
        QCOMPARE(c().lblBuffering->text(), "");
        QVERIFY(c().cmdTv->isEnabled());
        QVERIFY(c().cmdRadio->isEnabled());
        QVERIFY(!c().cmdFS->isEnabled());
        QCOMPARE(c().sldMainVolume->value(), 0);
        QCOMPARE(rowCount(c().lstTuner), 0);
        // No tuner is chosen (index -1), yet the editable combo shows its prompt text rather than
        // an item.
        QCOMPARE(c().cboGenre->text(), "Select Tuner");
        QCOMPARE(c().cboGenre->count(), 2);
        QCOMPARE(c().cboGenre->itemText(0), "TV tuner");
        QCOMPARE(c().cboGenre->itemText(1), "Radio tuner");
        QCOMPARE(c().cboGenre->currentIndex(), -1);
        QVERIFY(c().cboGenre->isEnabled());
        // The connection timer waits to be started, while the clock timer runs from construction.
        QVERIFY(!c().TimeConnection->isActive());
        QCOMPARE(c().TimeConnection->interval(), 500);
        QVERIFY(c().timeControl->isActive());
        QCOMPARE(c().timeControl->interval(), 1000);
        // Start-up turns the player's dialogs off and plays nothing.
        QCOMPARE(player->log, QStringList{"disableErrorDialogs"});
    }

    // Walks the design table: timers may be found anywhere under the form, but each widget must be
    // a direct child at its designed place with its designed tool tip.
    void everyControlInItsPlace() {
        int widgets = 0;
        for (const auto &d : design::Controls) {
            const QString name = QLatin1StringView(d.name);
            if (d.kind == design::Kind::Timer) {
                QVERIFY2(form->findChild<QTimer *>(name), qPrintable(name));
                continue;
            }
            auto *w = form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(w, qPrintable(name));
            // The expected rectangle is the designed position through px(), with width and height
            // kept at one pixel or more, as Line1 below shows with its width of 1.
            QCOMPARE(w->geometry(), QRect(px(d.left), px(d.top), std::max(px(d.width), 1),
                                          std::max(px(d.height), 1)));
            QCOMPARE(w->toolTip(), QString::fromUtf16(d.toolTip.data(), d.toolTip.size()));
            ++widgets;
        }
        // The number of non-timer rows in design::Controls; adding or removing a widget in the
        // design means changing it.
        QCOMPARE(widgets, 20);
        // A few places worked out by hand from the twips.
        QCOMPARE(c().videoControl->geometry(), QRect(24, 8, 679, 425));
        // At x=757 the combo starts past the 730-pixel start-up width, inside the side panel.
        QCOMPARE(c().cboGenre->geometry(), QRect(757, 16, 161, 21));
        QCOMPARE(c().Line1->geometry(), QRect(280, 504, 1, 72));
        QCOMPARE(c().Image1->geometry(), QRect(16, 440, 97, 48));
    }

    void looksAsDesigned() {
        QCOMPARE(c().Command1->text(), "ORBA online Ziverire");
        QCOMPARE(c().cmdBack->text(), "<<<");
        QCOMPARE(c().cmdSettings->text(), "Settings");
        QCOMPARE(c().cmdFS->text(), "FullScreen");
        QCOMPARE(c().cmdTv->text(), "TV Tuner");
        QCOMPARE(c().cmdRadio->text(), "Radio Tuner");
        QCOMPARE(c().Label1->text(), "Chaguo la Wavelmori");
        QCOMPARE(c().videoControl->toolTip(), "ORBA Video control");
        // QColor::rgb() carries alpha in its top byte; the mask keeps only red, green and blue so
        // a 24-bit literal can be compared.
        const auto colour = [](QWidget *w, QPalette::ColorRole role) {
            return w->palette().color(role).rgb() & 0xFFFFFF;
        };
        QCOMPARE(colour(form, QPalette::Window), 0xC0C0C0u);
        QCOMPARE(colour(c().Shape1, QPalette::Window), 0xC0C000u);
        QCOMPARE(colour(c().Shape2, QPalette::Window), 0x000000u);
        QCOMPARE(colour(c().Shape3, QPalette::Window), 0x000000u);
        QCOMPARE(colour(c().lstTuner, QPalette::Base), 0x000000u);
        QCOMPARE(colour(c().lstTuner, QPalette::Text), 0xFF0000u);
        QCOMPARE(colour(c().lblChannelName, QPalette::WindowText), 0x0000C0u);
        QCOMPARE(colour(c().lblBuffering, QPalette::WindowText), 0xFFFFFFu);
        QCOMPARE(colour(c().Label1, QPalette::WindowText), 0xFFFFFFu);
        for (QLabel *label : {c().lblBuffering, c().lblIndexNo, c().lblTime, c().Label1})
            QCOMPARE(label->font().pointSizeF(), 9.75);
        QCOMPARE(c().lblChannelName->font().pointSizeF(), 12.0);
        QVERIFY(c().lblChannelName->font().bold());
        QCOMPARE(c().cmdBack->font().pointSizeF(), 8.25);
        QVERIFY(c().lblChannelName->alignment() & Qt::AlignHCenter);
        QVERIFY(c().Label1->alignment() & Qt::AlignLeft);
        QVERIFY(!c().lblBuffering->autoFillBackground());
        QVERIFY(!c().Image1->pixmap().isNull());
        QCOMPARE(c().Image1->pixmap().size(), QSize(338, 200));
        QCOMPARE(c().sldMainVolume->minimum(), 0);
        QCOMPARE(c().sldMainVolume->maximum(), 10);
        QCOMPARE(c().sldMainVolume->singleStep(), 1);
        QCOMPARE(c().sldMainVolume->pageStep(), 5);
        QVERIFY(c().cboGenre->isEditable());
        QCOMPARE(c().lstTuner->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // Controls with a window of their own lie in front of the drawn ones; the first row of the
    // design lies in front of later ones.
    void stacking() {
        // A parent's children list is in stacking order: a later index is painted in front, so a
        // greater depth means nearer the viewer.
        const QObjectList children = form->children();
        const auto depth = [&](QWidget *w) { return children.indexOf(w); };
        QVERIFY(depth(c().videoControl) > depth(c().Shape2));
        QVERIFY(depth(c().lblBuffering) > depth(c().Shape2));
        QVERIFY(depth(c().lblChannelName) > depth(c().Shape1));
        QVERIFY(depth(c().lstTuner) > depth(c().Shape3));
        QVERIFY(depth(c().cmdTv) > depth(c().lblBuffering));
        QVERIFY(depth(c().lblBuffering) > depth(c().lblIndexNo));
        QVERIFY(depth(c().Command1) > depth(c().cmdBack));
    }

    // The expected list ends with videoControl again, so the check also proves that the focus
    // chain wraps around.
    void tabOrder() {
        const QList<QWidget *> expected{c().videoControl,  c().cmdTv,       c().cmdRadio,
                                        c().sldMainVolume, c().cmdFS,       c().cmdSettings,
                                        c().cboGenre,      c().lstTuner,    c().cmdBack,
                                        c().Command1,      c().videoControl};
        QWidget *w = c().videoControl;
        for (int i = 1; i < expected.size(); ++i) {
            do
                w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus || w == form || w->parentWidget() != form);
            QCOMPARE(w->objectName(), expected[i]->objectName());
        }
        // Labels must never take focus, or Tab would stop on them.
        for (QLabel *label : form->findChildren<QLabel *>())
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    // Stages an open side panel: 943 pixels is wide enough for cboGenre, which runs from 757 to
    // 918, with TV disabled, the monitor running and one tuner row selected.
    void backButtonClosesThePanel() {
        form->show();
        c().cmdTv->setEnabled(false);
        form->setFixedWidth(943);
        c().TimeConnection->start();
        c().lstTuner->appendItems(textItems({"Sky news"}));
        c().lstTuner->setCurrentIndex(c().lstTuner->model()->index(0, 0));
        // The window was shown so that the click and the later keyboard focus reach visible
        // widgets.
        QTest::mouseClick(c().cmdBack, Qt::LeftButton);
        QCOMPARE(form->width(), 730);
        QVERIFY(c().cmdTv->isEnabled());
        QVERIFY(c().cmdRadio->isEnabled());
        // Nothing else changes: the list, the monitor and the player go on.
        QCOMPARE(c().lstTuner->text(), "Sky news");
        QVERIFY(c().TimeConnection->isActive());
        // The log holds only start-up's call, so the back button never touches the player.
        QCOMPARE(player->log, QStringList{"disableErrorDialogs"});
        // Through the keyboard while the panel is closed: the same width again.
        c().cmdBack->setFocus();
        // Space activates the focused button; pressing it when the panel is already closed must
        // leave the width at 730 rather than narrowing it further.
        QTest::keyClick(c().cmdBack, Qt::Key_Space);
        QCOMPARE(form->width(), 730);
    }

    // The side panel's controls keep their state while hidden beyond the window's edge.
    void collapsedPanelKeepsItsControls() {
        // The panel is closed only by narrowing the window: its widgets stay visible to the form
        // and keep their items and enabled state.
        QVERIFY(c().cboGenre->x() >= form->width());
        QVERIFY(c().lstTuner->isVisibleTo(form));
        QVERIFY(c().cboGenre->isEnabled());
        QCOMPARE(c().cboGenre->count(), 2);
    }
};

// QTEST_MAIN supplies main() and the application object and runs every private slot; the moc
// include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
