/*
 * Document implementation: the constructor opens a libxlsxwriter workbook in constant-memory mode,
 * with its temporary files in the work folder, and the one worksheet is created lazily by sheet()
 * on the first write or size. Cell writes and row heights pass through isCell (makes the sheet,
 * checks the range), then enterRow (keeps rows in order, checks the temporary file), then the
 * library call, whose code check() turns into a message. Every failure goes through fail(), which
 * keeps only the first text. build() closes the workbook and reads it back with XlsxCheck;
 * saveAs() then copies it into place with SafeFileCopy.
 */
#include "xlsxdocument.h"

#include "core/safefilecopy.h"
#include "registry/xlsxcheck.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <xlsxwriter.h>

namespace QXlsx {

namespace {

// AlignHGeneral maps to LXW_ALIGN_NONE, but workbookFormat never asks for it, since it leaves the
// general alignment unset.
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

// workbookFormat calls this only for top and centre; bottom needs no setting because it is Excel's
// default.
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

// In Russian, for the user; the library's own words only where nothing better is known.
QString libraryMessage(int libraryError)
{
    switch (libraryError) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("не хватило памяти");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("не удалось создать файл книги");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("не удалось создать временный файл");
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("не удалось прочитать временный файл");
    // All ZIP errors come from packing at close, so they share one message.
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("не удалось упаковать книгу");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return QStringLiteral("такое имя листа Excel не примет");
    // The limit shown is CellText::maxLength, the same limit writeCellText checks before calling
    // the library.
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("текст длиннее %1 знаков, больше Excel в ячейку не вмещает")
            .arg(QLocale(QLocale::Russian).toString(CellText::maxLength));
    default:
        return QStringLiteral("ошибка библиотеки libxlsxwriter: %1")
            .arg(QString::fromUtf8(lxw_strerror(lxw_error(libraryError))));
    }
}

// Room for the sheet's data twice (once unpacked, once packed) and the rest of the workbook.
qint64 roomToBuild(qint64 rowBytes)
{
    // With 10 MB of rows in the temporary file, this asks for 2 × 10 MB + 1 MB = 21 MB.
    return 2 * rowBytes + 1024 * 1024;
}

}

// workFolder is declared before workPath and bookPath, so it exists when their paths are taken
// from it.
Document::Document()
    : workPath(QFile::encodeName(workFolder.path())),
      bookPath(workFolder.filePath(QStringLiteral("book.xlsx"))),
      sheetName(QStringLiteral("Sheet1"))
{
    // A failed folder leaves book null; later calls then fail while keeping this first error.
    if (!workFolder.isValid()) {
        fail(workFolder.errorString());
        return;
    }
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    // The sheet's temporary file goes into the work folder, so the room later reported by
    // writeFailureReason is room on that disk.
    options.tmpdir = workPath.data();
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
    // cellText keeps the converted text, and its isTooLong and length describe this last
    // conversion, so the conversion must happen before writeCellText.
    return writeCellText(row, column, cellText.fromUtf16(text), format);
}

bool Document::writeUtf8String(int row, int column, std::string_view text, const Format &format)
{
    return writeCellText(row, column, cellText.fromUtf8(text), format);
}

bool Document::writeCellText(int row, int column, const char *text, const Format &format)
{
    // isCell comes first: it makes sure worksheet exists, and enterRow reads worksheet without
    // checking for null.
    if (!isCell(row, column) || !enterRow(row))
        return false;
    if (cellText.isTooLong())
        return fail(QStringLiteral("в тексте %1 знаков, а Excel вмещает в ячейку не больше %2")
                        .arg(QLocale(QLocale::Russian).toString(cellText.length()),
                             QLocale(QLocale::Russian).toString(CellText::maxLength)));
    // Library rows and columns count from 0: row 2, column 1 becomes (1, 0), cell A2.
    return check(worksheet_write_string(worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text,
                                        workbookFormat(format)));
}

bool Document::writeFormula(int row, int column, const QString &formula, const Format &format, double result)
{
    if (!isCell(row, column) || !enterRow(row))
        return false;
    // A profile writes one formula in every row.
    if (formula != lastFormula) {
        lastFormula = formula;
        lastFormulaUtf8 = formula.toUtf8();
    }
    return check(worksheet_write_formula_num(worksheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                             lastFormulaUtf8.constData(), workbookFormat(format), result));
}

bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // Row 1 only satisfies the range check; column widths skip enterRow, so they never move the
    // current row.
    if (!isCell(1, firstColumn) || !isCell(1, lastColumn))
        return false;
    return check(worksheet_set_column(worksheet, lxw_col_t(firstColumn - 1), lxw_col_t(lastColumn - 1), width,
                                      nullptr));
}

bool Document::setRowHeight(int firstRow, int lastRow, double height)
{
    // Each row is entered in turn, so heights for rows 1 to 3 leave currentRow at 3 and a later
    // write to row 2 fails. If firstRow > lastRow, nothing is set and the result is true.
    for (int row = firstRow; row <= lastRow; ++row) {
        if (!isCell(row, 1) || !enterRow(row))
            return false;
        if (!check(worksheet_set_row(worksheet, lxw_row_t(row - 1), height, nullptr)))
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
    // The name is given to the library in workbook_add_worksheet, so once the sheet exists it
    // cannot change.
    if (worksheet || !book)
        return fail(QStringLiteral("Лист «%1» уже заполняется, его имя не изменить.").arg(oldName));
    // The name is checked now, so the library's rules surface here rather than as a failed sheet
    // creation.
    const lxw_error nameError = workbook_validate_sheet_name(book, newName.toUtf8().constData());
    if (nameError != LXW_NO_ERROR)
        return fail(QStringLiteral("Имя листа «%1»: %2").arg(newName, libraryMessage(nameError)));
    sheetName = newName;
    return true;
}

bool Document::build()
{
    // Repeated calls, such as saveAs after a build on another thread, return the first result
    // without closing again.
    if (finished)
        return error.isEmpty();
    // sheet() also creates the sheet when no cell was written, so even an empty workbook has its
    // named sheet.
    if (!error.isEmpty() || !sheet())
        return false;
    // The byte count and the flush both read the sheet's temporary file, so they run before
    // workbook_close is done with it.
    const qint64 bytes = rowBytes();
    const bool rowsWritten = rowsReachedTheDisk();
    // Set before closing, so that after a failed close no write is accepted, and with book null
    // the destructor does not close again.
    finished = true;
    const lxw_error closed = workbook_close(book);
    book = nullptr;
    worksheet = nullptr;
    QString problem;
    // The first cause found is reported: unflushed rows, then the close error, then the read-back
    // check. Only when all three pass is the result true.
    if (!rowsWritten)
        problem = QStringLiteral("временный файл листа записан не полностью");
    else if (closed != LXW_NO_ERROR)
        problem = libraryMessage(closed);
    else if (XlsxCheck::isWhole(bookPath, &problem))
        return true;
    return fail(QStringLiteral("Не удалось собрать книгу во временной папке «%1»: %2.")
                    .arg(QDir::toNativeSeparators(workFolder.path()),
                         SafeFileCopy::writeFailureReason(workFolder.path(), roomToBuild(bytes), problem)));
}

bool Document::saveAs(const QString &fileName, const std::atomic_bool *cancelled)
{
    if (!build())
        return false;
    QString copyError;
    switch (SafeFileCopy::copy(bookPath, fileName, cancelled, &copyError)) {
    case SafeFileCopy::Result::Copied:
        return true;
    // Cancelling does not call fail(), so errorString() stays empty and the caller can tell it
    // from a failure.
    case SafeFileCopy::Result::Cancelled:
        return false;
    case SafeFileCopy::Result::Failed:
        break;
    }
    return fail(copyError);
}

QString Document::errorString() const
{
    return error;
}

lxw_worksheet *Document::sheet()
{
    if (finished) {
        fail(QStringLiteral("Книга уже сохранена, в неё нельзя писать."));
        return nullptr;
    }
    // With book null this returns null without a new message; the constructor's error is already
    // stored.
    if (!worksheet && book) {
        worksheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
        if (!worksheet)
            fail(QStringLiteral("Не удалось создать лист «%1».").arg(sheetName));
    }
    return worksheet;
}

lxw_format *Document::workbookFormat(const Format &format)
{
    // A null format gives the library's default format.
    if (format.isEmpty())
        return nullptr;
    // Equal Formats share one library format, so repeated formats add nothing to the workbook.
    for (const auto &known : qAsConst(formats))
        if (known.first == format)
            return known.second;
    // book is not null here: every caller passes isCell first, and isCell needs a live sheet.
    lxw_format *made = workbook_add_format(book);
    if (format.borderStyle() == Format::BorderThin)
        format_set_border(made, LXW_BORDER_THIN);
    if (format.textWrap())
        format_set_text_wrap(made);
    if (format.horizontalAlignment() != Format::AlignHGeneral)
        format_set_align(made, libraryAlignment(format.horizontalAlignment()));
    // format_set_align takes horizontal and vertical values in separate calls, and each call keeps
    // the other kind.
    if (format.verticalAlignment() != Format::AlignBottom)
        format_set_align(made, libraryAlignment(format.verticalAlignment()));
    if (!format.numberFormat().isEmpty())
        format_set_num_format(made, format.numberFormat().toUtf8().constData());
    formats.append({format, made});
    return made;
}

// A row left behind has already gone to the file. The library does not look whether it got
// there, so that is checked here, row by row.
bool Document::enterRow(int row)
{
    // For example, with row 5 current, a write to row 3 fails, because row 3 has already been
    // flushed.
    if (row < currentRow)
        return fail(QStringLiteral("Строка %1 уже записана, сейчас пишется строка %2.").arg(row).arg(currentRow));
    // The check runs only when moving to a later row, the point where the library flushes the
    // previous row. ferror reports any failed write to the stream so far.
    if (row > currentRow && worksheet->optimize_tmpfile && ferror(worksheet->optimize_tmpfile))
        return fail(QStringLiteral("Не удалось записать лист во временную папку «%1»: %2.")
                        .arg(QDir::toNativeSeparators(workFolder.path()),
                             SafeFileCopy::writeFailureReason(workFolder.path(), roomToBuild(rowBytes()),
                                                              QStringLiteral("временный файл не записан"))));
    // currentRow starts at 0, so the first row can be any row.
    currentRow = row;
    return true;
}

bool Document::isCell(int row, int column)
{
    if (!sheet())
        return false;
    // The 1-based limits equal the library's counts, so the largest accepted row becomes index
    // LXW_ROW_MAX - 1.
    if (row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX)
        return fail(QStringLiteral("Ячейки (%1, %2) нет на листе.").arg(row).arg(column));
    return true;
}

// The text is made only on failure: this runs for every cell.
bool Document::check(int libraryError)
{
    return libraryError == LXW_NO_ERROR || fail(libraryMessage(libraryError));
}

bool Document::fail(const QString &text)
{
    // Later failures often follow from the first one, so only the first is kept.
    if (error.isEmpty())
        error = text;
    return false;
}

bool Document::rowsReachedTheDisk()
{
    FILE *rows = worksheet ? worksheet->optimize_tmpfile : nullptr;
    // fflush pushes the buffered rows out, and ferror catches any earlier failed write. With no
    // temporary file, nothing is pending.
    return !rows || (fflush(rows) == 0 && !ferror(rows));
}

qint64 Document::rowBytes() const
{
    FILE *rows = worksheet ? worksheet->optimize_tmpfile : nullptr;
    // The file position after the rows is the number of bytes written; it feeds the roomToBuild
    // estimate.
    return rows ? qint64(ftell(rows)) : 0;
}

}
