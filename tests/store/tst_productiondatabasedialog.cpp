#include "productiondatabasedialog.h"
#include "productionstore.h"
#include "storesettings.h"
#include "testenvironment.h"
#include "testregistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestProductionDatabaseDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void keepsOnlyValidChoices()
    {
        QTemporaryDir folder;
        const QString storeUrl = QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("line.sqlite"));
        {
            ProductionStore store;
            QString error;
            QVERIFY2(
                store.open(StoreLocation::sqliteFile(folder.filePath(QStringLiteral("line.sqlite"))), &error),
                qPrintable(error));
        }
        ProductionDatabaseDialog dialog;
        auto* other = dialog.findChild<QRadioButton*>(QStringLiteral("otherDatabaseRadioButton"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("databaseUrlLineEdit"));
        auto* test = dialog.findChild<QPushButton*>(QStringLiteral("testConnectionButton"));
        auto* result = dialog.findChild<QLabel*>(QStringLiteral("connectionResultLabel"));
        QVERIFY(other && edit && test && result);
        QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("defaultDatabaseRadioButton"))->isChecked());
        QVERIFY(!edit->isEnabled());

        // A password in the URL is refused and never reaches the settings.
        other->setChecked(true);
        edit->setText(QStringLiteral("postgresql://ops:Hunter2x@db.line3.example/production"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY2(result->text().contains(QLatin1String("~/.pgpass")), qPrintable(result->text()));
        QVERIFY(StoreSettings::url().isEmpty());

        // The test runs off the window's thread and reports what it found.
        edit->setText(storeUrl);
        QSignalSpy tested(&dialog, &ProductionDatabaseDialog::connectionTested);
        QTest::mouseClick(test, Qt::LeftButton);
        QVERIFY(tested.wait(10000));
        QCOMPARE(tested.first().value(0).toBool(), true);
        QVERIFY2(result->text().contains(QLatin1String("schema version")), qPrintable(result->text()));
        QVERIFY(test->isEnabled());

        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(StoreSettings::url(), storeUrl);

        // Back to the default: the setting goes.
        ProductionDatabaseDialog again;
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("databaseUrlLineEdit"))->text(), storeUrl);
        again.findChild<QRadioButton*>(QStringLiteral("defaultDatabaseRadioButton"))->setChecked(true);
        again.accept();
        QVERIFY(StoreSettings::url().isEmpty());
    }
};

HARNWICK_TEST(TestProductionDatabaseDialog)
#include "tst_productiondatabasedialog.moc"
