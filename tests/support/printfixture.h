#ifndef PRINTFIXTURE_H
#define PRINTFIXTURE_H

// Records of fixtures/print_documents.sql, which PrintOutput::startPrintTestCase loads.
namespace PrintFixture {

constexpr int ivanov = 1;
constexpr int petrova = 2;
constexpr int sidorov = 3;

}

#endif // PRINTFIXTURE_H
