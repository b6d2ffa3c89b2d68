#include <tvplatform/browser_ipc.h>

#include <gtest/gtest.h>

#include <thread>

TEST(CZepIpc, CarriesTheRecordsOfSeveralWritersWholeAndInOrder)
{
    struct Record {
        int writer;
        int number;
    };
    constexpr int kRecords = 2000;
    CZepIpc pipe("pipe");
    const auto write = [&](int writer) {
        for (Record record {writer, 0}; record.number < kRecords; ++record.number)
            pipe.Write(reinterpret_cast<char*>(&record), sizeof record);
    };
    std::thread writers[] = {std::thread(write, 0), std::thread(write, 1)};

    int next[2] = {};
    Record record {};
    for (int i = 0; i < 2 * kRecords - 1; ++i) {
        pipe.WaitingForWrite();
        EXPECT_TRUE(pipe.Read(reinterpret_cast<char*>(&record), sizeof record));
        EXPECT_EQ(record.number, next[record.writer]++);
    }
    for (std::thread& writer : writers)
        writer.join();

    pipe.Reset();
    EXPECT_FALSE(pipe.Read(reinterpret_cast<char*>(&record), sizeof record));
}
