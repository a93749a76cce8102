#ifndef REPORTPAGE_H
#define REPORTPAGE_H

#include "backgroundpicture.h"
#include "referencesubstitution.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPageLayout>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;

class AbstractField;
class CellDocuments;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class RunPrinter;

// One page template (.zvrpt): page settings, background scans, fields, and the
// variables and named models the fields print. Several sheets of a template
// lie one below the other on one tall canvas; each sheet is its own print job.
class ReportPage : public QObject
{
    Q_OBJECT
public:
    // Gives the output file of one sheet's job; an empty path prints to the printer.
    using SheetOutputFile = std::function<QString(int sheet)>;

    explicit ReportPage(QObject *parent = nullptr);
    ~ReportPage() override;

    // Template file. Without errorText a failed load shows its own box naming the file and the reason.
    bool load(const QString &path, QString *errorText = nullptr);
    // The template another page read from its file (page settings, backgrounds, fields), as load()
    // would read it again, without the file; variables and models are not taken over.
    void loadTemplateOf(const ReportPage &loaded);
    bool save(const QString &path);
    void fromJson(const QJsonObject &json);
    // False, with the reason, when a background image does not encode.
    bool toJson(QJsonObject &json, QString *errorText = nullptr) const;

    // Fields, in painting order; the page owns them.
    const QList<AbstractField *> &fields() const;
    void addField(AbstractField *field);
    // Removes the field from the page and hands it to the caller; false when absent.
    bool takeField(AbstractField *field);
    void clearFields();

    // Variables ("$V{name}") and named models ("$D{model.column}"); names are
    // trimmed and lower-cased.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;
    const QMap<QString, QVariant> &variables() const;
    QString replaceVariables(const QString &text, FilledValues form = FilledValues::AsText);
    // The same in one pass with the references of another kind: the values of neither are searched again.
    QString replaceVariables(const QString &text, const ReferenceKind &otherKind, FilledValues form);
    // Names (trimmed, lower-cased) of the variables the fields refer to.
    QSet<QString> referencedVariables() const;
    virtual bool addModel(const QString &name, QAbstractItemModel *model, bool setParent = false);
    QAbstractItemModel *model(const QString &name) const;
    QMap<QString, QAbstractItemModel *> models() const;

    // Page settings
    int orientation() const;
    void setOrientation(int orientation);
    int pageSize() const;
    void setPageSize(int pageSize);
    int pagesCount() const;
    void setPagesCount(int count);
    QFont defaultFont() const;
    void setDefaultFont(const QFont &font);
    bool printBackgroundImage() const;
    void setPrintBackgroundImage(bool on);
    QPixmap backgroundImage() const;
    QPixmap backgroundImage2() const;
    // False, with the reason in Russian, for a file that holds no picture fit for a background.
    bool loadBackgroundImage(const QString &path, QString *reason = nullptr);
    bool loadBackgroundImage2(const QString &path, QString *reason = nullptr);
    void clearBackgroundImages();
    // The paper, its orientation and no margins: the sheets are printed full page.
    QPageLayout pageLayout() const;
    // Dots per inch of a screen-resolution printer, at which the page lays out and writes its sheets.
    int resolution() const;
    // One sheet in device pixels at that resolution.
    QRect sheetRect() const;
    double dotsPerMm() const;

    // Printing
    bool dataMode() const;
    void setDataMode(bool on);
    bool isCancelled() const;
    // The printer or the output file refused the job; a batch stops instead of failing again for every record.
    bool printerFailed() const;
    int currentPage() const;
    QPrintPreviewDialog *previewDialog() const;
    void setSheetOutputFile(const SheetOutputFile &outputFile);
    // The laid-out table cells of this page; pages printed together share them.
    CellDocuments &cellDocuments() const;
    void shareCellDocuments(const ReportPage &other);
    // The printer of this page's print run; pages printed together share one.
    void sharePrinter(const ReportPage &other);

    // background > 0 prints the scan, < 0 does not, 0 keeps the template's choice;
    // startPage < 0 prints every sheet with the prompts between them, otherwise only that sheet.
    void print(bool dataMode, int background, bool showPreview, int startPage);
    void printPass(bool dataMode, bool showPreview, int startPage);
    // Paints sheet currentPage() onto the printer as one job; false when nothing was printed.
    bool render(QPrinter *printer);

    // A field names a few values of at most a text box each (32,767 letters); what they put into
    // one text beyond this is cut off, so a template naming a long value many times lays out quickly.
    static constexpr int maxFilledValueCharacters = 4 * 32767;
    // Real templates take a few hundred KB; a file this large would cost gigabytes to load and save.
    static constexpr qint64 maxTemplateBytes = 50 * 1024 * 1024;
    // More sheets than any blank has; a file asking for more gets this many.
    static constexpr int maxSheets = 20;

signals:
    void dataUpdated();

private:
    ReferenceKind variableReference();
    QString fillReferences(const QString &text, const QVector<ReferenceKind> &kinds, FilledValues form);
    bool writeFile(const QString &path, const QByteArray &data, QString *errorText) const;
    // The run's printer, set to this page's paper; a non-empty path sends its jobs into that file.
    QPrinter *preparedPrinter(const QString &outputFile);
    // Writes the sheet into the file, with no print server involved, as the printer given would have
    // written it, or at this page's own settings; the file is replaced only by a whole PDF.
    bool renderToFile(const QString &path, const QPrinter *printer = nullptr);
    // grayBackground draws the scan in gray, as a printer set to grayscale would.
    bool renderOn(QPagedPaintDevice &device, double sheetHeight, const QString &deviceName,
                  bool grayBackground = false);
    bool readTemplate(const QString &path, QString *reason);
    bool loadBackground(const QString &path, BackgroundPicture &target, QString *reason);
    // Backgrounds are stretched over the paper: decoded any larger, their pixels would only eat memory.
    QSize shownBackgroundSize() const;
    void promptForSheet() const;
    // Lays every field out at this resolution; false when a table does not fit its places.
    bool prepareAllFields(double dotsPerMm);
    bool askToCutTables();
    void paintSheet(QPainter &painter, const QRect &area, double dotsPerMm, double sheetHeight, bool grayBackground);
    void closePreviewLater();
    void onPreviewFinished(bool dataModeOn, int startPage);
    bool finishPainting(QPainter &painter, const QString &deviceName);
    bool acceptsOutputFile(const QString &path);
    // Tells the user why the sheet's file was not written, naming it, and stops the print run.
    void refuseOutputFile(const QString &problem);
    void reportPrinterFailure(const QString &deviceName, bool atStart);
    QString sheetOutputPath() const;
    // The page settings and fields of a template's description without its pictures, and the pictures.
    void takeTemplate(const QJsonObject &json, const BackgroundPicture &first, const BackgroundPicture &second);
    static QString key(const QString &name);

    QList<AbstractField *> fieldList;
    // The file's description of the page without its pictures, which the backgrounds hold decoded.
    QJsonObject loadedJson;
    std::shared_ptr<CellDocuments> cellDocumentStore;
    bool isDataMode = false;
    bool cancelled = false;
    bool printerFailure = false;
    int pageOrientation = 1;
    BackgroundPicture background1;
    BackgroundPicture background2;
    bool printBackground = false;
    QFont pageDefaultFont;
    int sheetCount = 1;
    QMap<QString, QVariant> variableMap;
    QMap<QString, QPointer<QAbstractItemModel>> modelMap;
    std::shared_ptr<RunPrinter> runPrinter;
    QPageLayout layout;
    int dotsPerInch = 0;
    int paperSize = 0;
    int sheet = 0;
    QPointer<QPrintPreviewDialog> preview;
    SheetOutputFile sheetOutputFile;
};

#endif // REPORTPAGE_H
