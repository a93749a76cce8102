#ifndef XLSXCHECK_H
#define XLSXCHECK_H

#include <QString>

// libxlsxwriter neither checks its own writes nor reports a full disk: it can close a workbook
// with a part cut short, with pieces missing, or with no data at all, and say it went well. So a
// built workbook is read back before it may replace anything: the parts of the ZIP container
// must follow one another without gaps up to its directory, each must unpack to the size the
// directory gives, and each (all are XML) must end by closing its root element. A refused write
// shows as a gap or a short part; checksums would add nothing against that, and cost a tenth
// of the time. The file is read in pieces, never whole.
namespace XlsxCheck {

// False with the reason, in Russian, when the workbook at path is not whole.
bool isWhole(const QString &path, QString *problem);

}

#endif // XLSXCHECK_H
