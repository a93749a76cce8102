#!/usr/bin/python3
"""Fills a Zvedoc.db (made by the program) with demo document records: demo_records.py <db> [count]."""
import random
import sqlite3
import sys
from datetime import date, timedelta

SURNAMES = ["Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Васильев", "Соколов",
            "Михайлов", "Новиков", "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев", "Семёнов"]
NAMES = ["Иван", "Пётр", "Сергей", "Алексей", "Дмитрий", "Андрей", "Михаил", "Николай"]
PATRONYMICS = ["Иванович", "Петрович", "Сергеевич", "Алексеевич", "Дмитриевич", "Андреевич"]
PROFESSIONS = ["Сварочное производство", "Технология машиностроения", "Электромонтёр по ремонту",
               "Поварское и кондитерское дело", "Информационные системы и программирование",
               "Экономика и бухгалтерский учёт", "Сестринское дело", "Автомеханик"]


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rnd = random.Random(9)
    db = sqlite3.connect(path)
    start = date(2018, 6, 1)
    rows = []
    for i in range(count):
        issued = start + timedelta(days=rnd.randrange(0, 2500))
        rows.append((rnd.choice(SURNAMES).upper(), rnd.choice(NAMES), rnd.choice(PATRONYMICS),
                     issued.isoformat(), "%06d" % (100000 + i), str(1 + i), rnd.choice(PROFESSIONS),
                     (issued - timedelta(days=rnd.randrange(1, 20))).isoformat(), rnd.randrange(0, 5) == 0))
    db.executemany("INSERT INTO SpoDocuments (isTemplate, fio1, fio2, fio3, issueDate, number, regNumber, "
                   "professionName, editDate, isExcellent) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
    db.commit()


if __name__ == "__main__":
    main()
