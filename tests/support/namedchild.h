#ifndef NAMEDCHILD_H
#define NAMEDCHILD_H

#include <QDebug>
#include <QObject>

// A widget of a form by its object name; a missing one is named in the test's output.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no child" << name;
    return found;
}

#endif // NAMEDCHILD_H
