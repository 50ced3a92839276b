-- Main.mdb: the instruction table and the category codes.
-- Text compares without regard to letter case, as the query texts expect.
CREATE TABLE Main (
    ID               INTEGER PRIMARY KEY AUTOINCREMENT,  -- row identity; never reused, so a write meant
                                                         -- for a deleted record cannot reach a newer one
    FORMAT           TEXT COLLATE NOCASE,
    CMD_TYPE         TEXT COLLATE NOCASE,
    NAME             TEXT COLLATE NOCASE,
    FUNCTION         TEXT COLLATE NOCASE,
    OPERATOR_CONTENT TEXT COLLATE NOCASE,
    BYTE_NUMBER      INTEGER,
    MACHINE_CYCLE    INTEGER,
    USE_DIRECTION    TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE CommandType (
    Code TEXT PRIMARY KEY COLLATE NOCASE,  -- exactly two characters
    Name TEXT COLLATE NOCASE               -- one of the six category names of Main.CMD_TYPE
) STRICT;
