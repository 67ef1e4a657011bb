// The fee and transport receipts against their golden files (golden_documents.h says how a case is laid out).
#include "golden_documents.h"

using golden::Documents;

TEST_P(Documents, MatchGoldenFiles) {
    golden::checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Golden, Documents, ::testing::ValuesIn(golden::caseFolders("fees")),
                         golden::caseName);
