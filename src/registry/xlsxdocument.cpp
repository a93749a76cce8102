#include "xlsxdocument.h"

#include <QFile>
#include <QSaveFile>

#include <xlsxwriter.h>

namespace QXlsx {

namespace {

uint8_t libraryAlignment(Format::HorizontalAlignment alignment)
{
    switch (alignment) {
    case Format::AlignLeft:
        return LXW_ALIGN_LEFT;
    case Format::AlignHCenter:
        return LXW_ALIGN_CENTER;
    case Format::AlignRight:
        return LXW_ALIGN_RIGHT;
    case Format::AlignHGeneral:
        break;
    }
    return LXW_ALIGN_NONE;
}

uint8_t libraryAlignment(Format::VerticalAlignment alignment)
{
    switch (alignment) {
    case Format::AlignTop:
        return LXW_ALIGN_VERTICAL_TOP;
    case Format::AlignVCenter:
        return LXW_ALIGN_VERTICAL_CENTER;
    case Format::AlignBottom:
        break;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

QString libraryMessage(int libraryError)
{
    return QString::fromUtf8(lxw_strerror(lxw_error(libraryError)));
}

}

Document::Document()
    : workDirPath(QFile::encodeName(workDir.path())),
      bookPath(workDir.filePath(QStringLiteral("book.xlsx"))),
      sheetName(QStringLiteral("Sheet1"))
{
    if (!workDir.isValid()) {
        fail(QStringLiteral("Не удалось создать временную папку: %1").arg(workDir.errorString()));
        return;
    }
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = workDirPath.data();
    book = workbook_new_opt(QFile::encodeName(bookPath).constData(), &options);
    if (!book)
        fail(QStringLiteral("Не удалось создать книгу Excel."));
}

Document::~Document()
{
    // The library frees a workbook only by writing it; the copy goes with the temporary folder.
    if (book)
        workbook_close(book);
}

bool Document::writeString(int row, int column, const QString &text, const Format &format)
{
    return writeUtf8String(row, column, utf8(text), format);
}

bool Document::writeUtf8String(int row, int column, const char *text, const Format &format)
{
    if (!isCell(row, column) || !enterRow(row))
        return false;
    return check(worksheet_write_string(worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text,
                                        workbookFormat(format)),
                 "Ячейка", row, column);
}

bool Document::writeFormula(int row, int column, const QString &formula, const Format &format, double result)
{
    if (!isCell(row, column) || !enterRow(row))
        return false;
    return check(worksheet_write_formula_num(worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                             formula.toUtf8().constData(), workbookFormat(format), result),
                 "Формула в ячейке", row, column);
}

bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    if (!isCell(1, firstColumn) || !isCell(1, lastColumn))
        return false;
    return check(worksheet_set_column(worksheet, lxw_col_t(firstColumn - 1), lxw_col_t(lastColumn - 1), width,
                                      nullptr),
                 "Ширина столбцов", firstColumn, lastColumn);
}

bool Document::setRowHeight(int firstRow, int lastRow, double height)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        if (!isCell(row, 1) || !enterRow(row))
            return false;
        if (!check(worksheet_set_row(worksheet, lxw_row_t(row - 1), height, nullptr), "Высота строки", row))
            return false;
    }
    return true;
}

QStringList Document::sheetNames() const
{
    return {sheetName};
}

bool Document::renameSheet(const QString &oldName, const QString &newName)
{
    if (oldName != sheetName)
        return fail(QStringLiteral("Нет листа «%1».").arg(oldName));
    if (worksheet || !book)
        return fail(QStringLiteral("Лист «%1» уже заполняется, его имя не изменить.").arg(oldName));
    const lxw_error nameError = workbook_validate_sheet_name(book, newName.toUtf8().constData());
    if (nameError != LXW_NO_ERROR)
        return fail(QStringLiteral("Имя листа «%1»: %2").arg(newName, libraryMessage(nameError)));
    sheetName = newName;
    return true;
}

bool Document::saveAs(const QString &fileName)
{
    if (!finishWorkbook())
        return false;
    QFile built(bookPath);
    if (!built.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось прочитать собранную книгу: %1").arg(built.errorString()));
    QSaveFile target(fileName);
    if (!target.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, target.errorString()));
    const QByteArray bytes = built.readAll();
    if (target.write(bytes) != bytes.size() || !target.commit())
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, target.errorString()));
    return true;
}

QString Document::errorString() const
{
    return error;
}

// Into a buffer kept from cell to cell: one allocation per cell would show in a large sheet.
// A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
const char *Document::utf8(const QString &text)
{
    utf8Buffer.clear();
    const int size = text.size();
    const QChar *units = text.constData();
    for (int i = 0; i < size; ++i) {
        uint code = units[i].unicode();
        if (QChar::isSurrogate(code)) {
            const bool paired = QChar::isHighSurrogate(code) && i + 1 < size && units[i + 1].isLowSurrogate();
            code = paired ? QChar::surrogateToUcs4(units[i], units[i + 1]) : 0xFFFD;
            i += paired ? 1 : 0;
        }
        if (code < 0x80) {
            utf8Buffer += char(code);
        } else if (code < 0x800) {
            utf8Buffer += char(0xC0 | (code >> 6));
            utf8Buffer += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8Buffer += char(0xE0 | (code >> 12));
            utf8Buffer += char(0x80 | ((code >> 6) & 0x3F));
            utf8Buffer += char(0x80 | (code & 0x3F));
        } else {
            utf8Buffer += char(0xF0 | (code >> 18));
            utf8Buffer += char(0x80 | ((code >> 12) & 0x3F));
            utf8Buffer += char(0x80 | ((code >> 6) & 0x3F));
            utf8Buffer += char(0x80 | (code & 0x3F));
        }
    }
    return utf8Buffer.c_str();
}

lxw_worksheet *Document::sheet()
{
    if (finished) {
        fail(QStringLiteral("Книга уже сохранена, в неё нельзя писать."));
        return nullptr;
    }
    if (!worksheet && book) {
        worksheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
        if (!worksheet)
            fail(QStringLiteral("Не удалось создать лист «%1».").arg(sheetName));
    }
    return worksheet;
}

lxw_format *Document::workbookFormat(const Format &format)
{
    if (format.isEmpty())
        return nullptr;
    for (const auto &known : qAsConst(formats))
        if (known.first == format)
            return known.second;
    lxw_format *made = workbook_add_format(book);
    if (format.borderStyle() == Format::BorderThin)
        format_set_border(made, LXW_BORDER_THIN);
    if (format.textWrap())
        format_set_text_wrap(made);
    if (format.horizontalAlignment() != Format::AlignHGeneral)
        format_set_align(made, libraryAlignment(format.horizontalAlignment()));
    if (format.verticalAlignment() != Format::AlignBottom)
        format_set_align(made, libraryAlignment(format.verticalAlignment()));
    if (!format.numberFormat().isEmpty())
        format_set_num_format(made, format.numberFormat().toUtf8().constData());
    formats.append({format, made});
    return made;
}

// A row left behind has already gone to the file.
bool Document::enterRow(int row)
{
    if (row < currentRow)
        return fail(QStringLiteral("Строка %1 уже записана, сейчас пишется строка %2.").arg(row).arg(currentRow));
    currentRow = row;
    return true;
}

bool Document::isCell(int row, int column)
{
    if (!sheet())
        return false;
    if (row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX)
        return fail(QStringLiteral("Ячейки (%1, %2) нет на листе.").arg(row).arg(column));
    return true;
}

// The text is made only on failure: this runs for every cell.
bool Document::check(int libraryError, const char *what, int first, int second)
{
    if (libraryError == LXW_NO_ERROR)
        return true;
    QString place = QString::number(first);
    if (second >= 0)
        place += QStringLiteral(", ") + QString::number(second);
    return fail(QStringLiteral("%1 (%2): %3").arg(QString::fromUtf8(what), place, libraryMessage(libraryError)));
}

bool Document::fail(const QString &text)
{
    if (error.isEmpty())
        error = text;
    return false;
}

bool Document::finishWorkbook()
{
    if (finished)
        return error.isEmpty();
    if (!error.isEmpty())
        return false;
    if (!sheet())
        return false;
    finished = true;
    const lxw_error closed = workbook_close(book);
    book = nullptr;
    worksheet = nullptr;
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("Не удалось собрать книгу: %1").arg(libraryMessage(closed)));
    return true;
}

}
