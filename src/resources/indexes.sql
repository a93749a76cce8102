CREATE INDEX IF NOT EXISTS DisciplineDetails_spoId ON DisciplineDetails (spoId);
CREATE INDEX IF NOT EXISTS ModuleDetails_spoId ON ModuleDetails (spoId);
CREATE INDEX IF NOT EXISTS DMDetails_spoId ON DMDetails (spoId);
CREATE INDEX IF NOT EXISTS PracticeDetails_spoId ON PracticeDetails (spoId);
CREATE INDEX IF NOT EXISTS AttestationDetails_spoId ON AttestationDetails (spoId);
CREATE INDEX IF NOT EXISTS CourseworkDetails_spoId ON CourseworkDetails (spoId);
CREATE INDEX IF NOT EXISTS StudyPracticeDetails_spoId ON StudyPracticeDetails (spoId);
CREATE INDEX IF NOT EXISTS ProductionPracticeDetails_spoId ON ProductionPracticeDetails (spoId);
-- Module hours are summed from their subjects by moduleId.
CREATE INDEX IF NOT EXISTS DMDetails_moduleId ON DMDetails (moduleId);
