#ifndef BENCHPEOPLE_H
#define BENCHPEOPLE_H

#include <QString>

#include <random>

// The graduates of a generated database, as varied as a college's over the years: surnames built
// from a few hundred stems and their endings (some double), a hundred first names and patronymics
// for each sex, several professions, each year's groups with their own dates. At 200,000 records
// about 198,000 full names are distinct. The same seed gives the same people.
struct BenchProfession
{
    QString code;
    QString name;
    QString qualification;
};

struct BenchPerson
{
    QString surname;
    QString name;
    QString patronymic;
    bool male = true;
    const BenchProfession *profession = nullptr;
    int graduationYear = 0;
    // The day in June or July the person's group got its diplomas.
    int issueMonth = 6;
    int issueDay = 30;
};

class BenchPeople
{
public:
    explicit BenchPeople(unsigned seed = 20260613);
    BenchPerson next();

private:
    QString surname(bool male);
    int below(int bound);

    std::mt19937 random;
};

#endif // BENCHPEOPLE_H
