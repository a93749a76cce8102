DROP VIEW IF EXISTS ViewSpoDocuments;
CREATE VIEW ViewSpoDocuments AS
SELECT spoId,
       IFNULL(fio1, '') || ' ' || IFNULL(fio2, '') || ' ' || IFNULL(fio3, '') AS fio,
       issueDate, number, regNumber, professionName, editDate
FROM SpoDocuments
WHERE IFNULL(isTemplate, 0) <> 1;

DROP VIEW IF EXISTS ViewSpoCourseworks;
CREATE VIEW ViewSpoCourseworks AS
SELECT spoId, cwName, cwRate
FROM CourseworkDetails
ORDER BY cwId;

DROP VIEW IF EXISTS ViewSpoModules;
CREATE VIEW ViewSpoModules AS
SELECT spoId, moduleName, moduleRate
FROM ModuleDetails
ORDER BY moduleId;

DROP VIEW IF EXISTS ViewSpoDMs;
CREATE VIEW ViewSpoDMs AS
SELECT spoId, dmName, dmCount, dmCountAudit, dmRate
FROM DMDetails
ORDER BY moduleId;

DROP VIEW IF EXISTS ViewSpoTotals;
CREATE VIEW ViewSpoTotals AS
SELECT d.spoId AS spoId,
       IFNULL(SUM(IFNULL(replace(dd.disciplineCount, ',', '.'), 0)), 0)
       + IFNULL((SELECT SUM(IFNULL(replace(m.moduleCount, ',', '.'), 0))
                 FROM ModuleDetails m WHERE m.spoId = d.spoId), 0) AS totalCount_,
       IFNULL(SUM(IFNULL(replace(dd.disciplineCountAudit, ',', '.'), 0)), 0)
       + IFNULL((SELECT SUM(IFNULL(replace(m.moduleCountAudit, ',', '.'), 0))
                 FROM ModuleDetails m WHERE m.spoId = d.spoId), 0) AS auditCount_
FROM SpoDocuments d
LEFT JOIN DisciplineDetails dd ON dd.spoId = d.spoId
GROUP BY d.spoId;

DROP VIEW IF EXISTS ViewSpoDetails;
CREATE VIEW ViewSpoDetails AS
SELECT spoId, col1, col2, col3
FROM (SELECT DISTINCT * FROM (
    SELECT spoId, disciplineName AS col1, disciplineCount AS col2, disciplineRate AS col3,
           1 AS order1, discId AS order2, 0 AS order3
    FROM DisciplineDetails
    UNION ALL
    SELECT spoId, moduleName, moduleCount, moduleRate, 2, moduleId, -2
    FROM ModuleDetails
    UNION ALL
    SELECT spoId, char(32, 32, 32) || dmName, dmCount, dmRate, 2, moduleId, dmId
    FROM DMDetails
    UNION ALL
    SELECT t.spoId, 'ВСЕГО часов теоретического обучения:',
           CASE WHEN IFNULL(d.customTotals, 0) = 0 THEN t.totalCount_
                ELSE replace(d.customTotalCount, ',', '.') END,
           'х', 8, 0, 0
    FROM ViewSpoTotals t JOIN SpoDocuments d ON d.spoId = t.spoId
    UNION ALL
    SELECT t.spoId, 'в том числе аудиторных часов:',
           CASE WHEN IFNULL(d.customTotals, 0) = 0 THEN t.auditCount_
                ELSE replace(d.customAuditCount, ',', '.') END,
           'х', 9, 0, 0
    FROM ViewSpoTotals t JOIN SpoDocuments d ON d.spoId = t.spoId
    UNION ALL
    SELECT spoId, 'Практика\nв том числе:', practiceTotalCount || '\n ', 'х\n ', 10, 0, 0
    FROM SpoDocuments
    UNION ALL
    SELECT spoId, practiceName, practiceCount, practiceRate, 11, pracId, 0
    FROM PracticeDetails
    UNION ALL
    SELECT spoId, 'Государственная итоговая аттестация\nв том числе:', attestationTotalCount || '\n ', 'х\n ', 20, 0, 0
    FROM SpoDocuments
    UNION ALL
    SELECT spoId, attestationName, 'x', attestationRate, 21, attId, 0
    FROM AttestationDetails
))
ORDER BY order1, order2, order3;
