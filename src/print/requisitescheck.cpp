/*
 * Finds which organisation requisites a page prints while the database leaves them blank, and asks
 * the user whether to print anyway, open the settings or cancel. The captions from missing are
 * what ask lists; an empty list makes ask return Print without showing anything.
 */
#include "print/requisitescheck.h"

#include "ZvReport/reportpage.h"
#include "database/database.h"
#include "print/documentfeed.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

namespace RequisitesCheck {

namespace {

// Captions shown to the user for each requisite key; a key without a caption here is never
// reported, even when printed.
const struct
{
    const char *key;
    const char *caption;
} captions[] = {{"OrgName_1", "Название организации"},
                {"City", "Населённый пункт"},
                {"Boss_1", "Руководитель образовательной организации"},
                {"Boss_2", "Председатель Государственной экзаменационной комиссии"},
                {"RegionCode", "Код региона"}};

QSet<QString> printedKeys(const ReportPage &page)
{
    // Variable names are lowered before lookup, so the match relies on referencedVariables holding
    // lowercase names.
    const QSet<QString> referenced = page.referencedVariables();
    QSet<QString> keys;
    for (const RequisiteVariable &requisite : requisiteVariables()) {
        // Boss1 and Boss1_short both map to Boss_1, so either one on the page makes that key
        // count.
        if (referenced.contains(QString::fromLatin1(requisite.variable).toLower()))
            keys.insert(QLatin1String(requisite.key));
    }
    return keys;
}

}

QStringList missing(const ReportPage &page)
{
    const QSet<QString> keys = printedKeys(page);
    QStringList result;
    for (const auto &requisite : captions) {
        const QString key = QLatin1String(requisite.key);
        // A value of only whitespace counts as missing.
        if (keys.contains(key) && Database::variable(key).trimmed().isEmpty())
            result << QString::fromUtf8(requisite.caption);
    }
    return result;
}

Answer ask(const QStringList &missingCaptions)
{
    if (missingCaptions.isEmpty())
        return Print;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Внимание!"),
                    QStringLiteral("Не заполнены реквизиты организации, которые печатаются на этом бланке:\n"
                                   "• %1\n\nНа бланке эти места останутся пустыми. Заполните их в окне «Настройки».")
                        .arg(missingCaptions.join(QStringLiteral("\n• "))),
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *settings = box.addButton(QStringLiteral("Открыть «Настройки»"), QMessageBox::AcceptRole);
    QPushButton *print = box.addButton(QStringLiteral("Печатать без них"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(settings);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape clicks the cancel button, so any answer other than the two named buttons is Cancel.
    if (box.clickedButton() == settings)
        return OpenSettings;
    return box.clickedButton() == print ? Print : Cancel;
}

}
