// The service records: empty until filled, and whole under workers writing
// while windows copy.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client/services/account/ServiceRecords.h"
#include "tests/support/TestDeadline.h"

namespace {

TEST(ServiceRecords, EmptyBeforeAnyWorker)
{
    const UserInfo* user = GetUserInfo();
    ASSERT_NE(nullptr, user);
    EXPECT_TRUE(user->userNumber.empty());
    EXPECT_TRUE(user->accessToken.empty());
    EXPECT_FALSE(user->passwordSet);
    EXPECT_EQ(0, user->deviceNum);
    EXPECT_EQ(0, user->expire);
    EXPECT_TRUE(GetStatusInfo()->payUrl.empty());
    EXPECT_TRUE(GetFreeNodeList().empty());
    EXPECT_TRUE(GetVipNodeList().empty());
    EXPECT_TRUE(GetDeviceList().empty());
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(nullptr, CoreProcessHandle.load());
}

TEST(ServiceRecords, WritersKeepWhatTheyDoNotOwn)
{
    UserInfo user;
    user.userNumber = "10086";
    user.accessToken = "token";
    const Advertisement advertisement{L"C:\\Vexa\\cache\\ad.png", L"https://ad.example/"};
    ASSERT_TRUE(SignInFor(SignInGeneration(), user, &advertisement));
    StatusInfo status;
    status.payUrl = "https://pay.example/";
    status.userCancel = 1;
    SetStatusInfo(status);  // a status reply carries no advertisement
    StatusInfo seen = CopyStatusInfo();
    EXPECT_EQ("https://pay.example/", seen.payUrl);
    EXPECT_EQ(L"C:\\Vexa\\cache\\ad.png", seen.adImgPath);
    EXPECT_EQ(L"https://ad.example/", seen.adimgUrl);

    EXPECT_TRUE(ClearAccessTokenFor(SignInGeneration(), nullptr));
    EXPECT_EQ("10086", CopyUserInfo().userNumber);
    EXPECT_EQ("", CopyUserInfo().accessToken);

    DeviceInfoList devices(3);
    devices[0].deviceId = 7;
    devices[1].deviceId = 9;
    devices[1].deviceOs = "first";
    devices[2].deviceId = 9;
    devices[2].deviceOs = "second";
    ASSERT_TRUE(SetDeviceListFor(SignInGeneration(), devices));
    EXPECT_TRUE(RemoveDeviceFor(SignInGeneration(), 9));
    EXPECT_FALSE(RemoveDeviceFor(SignInGeneration(), 42));
    const DeviceInfoList left = GetDeviceList();
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ("second", left[1].deviceOs);
    EXPECT_TRUE(SignOutFor(SignInGeneration(), nullptr));
    EXPECT_EQ("", GetUserInfo()->userNumber);
    EXPECT_TRUE(GetDeviceList().empty());
    // The advertisement is not the sign-out's to forget: the next sign-in
    // replaces it when its reply has one.
    EXPECT_EQ(L"https://ad.example/", CopyStatusInfo().adimgUrl);
}

// Two sign-ins that started from the same signed-out state: the first to
// store signs in; the other's answer writes nothing, neither its user nor
// its advertisement, and the lines of the first one's workers still land.
TEST(ServiceRecords, OnlyTheFirstSignInFromASignedOutStateStores)
{
    ASSERT_TRUE(SignOutFor(SignInGeneration(), nullptr));
    const unsigned signedOut = SignInGeneration();
    UserInfo account;
    account.userNumber = "account";
    account.accessToken = "tok-account";
    const Advertisement accountAd{L"account.gif", L"https://account.example/"};
    UserInfo guest;
    guest.userNumber = "guest";
    guest.accessToken = "tok-guest";
    const Advertisement guestAd{L"guest.gif", L"https://guest.example/"};

    ASSERT_TRUE(SignInFor(signedOut, account, &accountAd));
    const unsigned signedIn = SignInGeneration();
    EXPECT_NE(signedOut, signedIn);
    NodeInfoList lines(1);
    lines[0].country_id = 4;
    struct Late {
        const char* name;
        const Advertisement* advertisement;
    } lates[] = {{"with an advertisement", &guestAd}, {"without one", nullptr}};
    for (const Late& late : lates) {
        SCOPED_TRACE(late.name);
        EXPECT_FALSE(SignInFor(signedOut, guest, late.advertisement));
        EXPECT_EQ(signedIn, SignInGeneration());
        EXPECT_EQ("account", CopyUserInfo().userNumber);
        EXPECT_EQ("tok-account", CopyUserInfo().accessToken);
        EXPECT_EQ(L"account.gif", CopyStatusInfo().adImgPath);
        EXPECT_EQ(L"https://account.example/", CopyStatusInfo().adimgUrl);
        EXPECT_TRUE(SetNodeListsFor(signedIn, lines, lines));
        EXPECT_FALSE(UpdateUserInfoFor(signedOut, [](UserInfo& u) { u.email = "late@example"; }));
        EXPECT_EQ("", CopyUserInfo().email);
    }
    EXPECT_TRUE(UpdateUserInfoFor(signedIn, [](UserInfo& u) { u.email = "own@example"; }));
    EXPECT_EQ("own@example", CopyUserInfo().email);

    // A sign-in whose reply has no advertisement keeps the one there is.
    ASSERT_TRUE(SignOutFor(signedIn, nullptr));
    EXPECT_TRUE(SignInFor(SignInGeneration(), guest, nullptr));
    EXPECT_EQ("guest", CopyUserInfo().userNumber);
    EXPECT_EQ(L"account.gif", CopyStatusInfo().adImgPath);
    EXPECT_TRUE(SignOutFor(SignInGeneration(), nullptr));
}

// Stands in for the registry's copy of the token.
int g_tokenForgotten = 0;
void ForgetStoredToken()
{
    ++g_tokenForgotten;
}

TEST(ServiceRecords, AnEndedSignInWritesNothingMore)
{
    UserInfo first;
    first.userNumber = "A";
    first.accessToken = "tok-a";
    ASSERT_TRUE(SignInFor(SignInGeneration(), first, nullptr));
    const unsigned signedIn = SignInGeneration();
    NodeInfoList lines(1);
    lines[0].country_id = 3;
    DeviceInfoList devices(1);
    devices[0].deviceId = 7;
    EXPECT_TRUE(SetNodeListsFor(signedIn, lines, lines));
    EXPECT_TRUE(SetDeviceListFor(signedIn, devices));
    ASSERT_EQ(1u, GetVipNodeList().size());

    // The sign-out forgets the account's lists and devices with the user.
    EXPECT_TRUE(SignOutFor(signedIn, nullptr));
    const unsigned signedOut = SignInGeneration();
    EXPECT_NE(signedIn, signedOut);
    EXPECT_TRUE(GetFreeNodeList().empty());
    EXPECT_TRUE(GetVipNodeList().empty());
    EXPECT_TRUE(GetDeviceList().empty());

    UserInfo next;
    next.userNumber = "B";
    next.accessToken = "tok-b";
    ASSERT_TRUE(SignInFor(signedOut, next, nullptr));
    EXPECT_NE(signedOut, SignInGeneration());
    DeviceInfoList own(1);
    own[0].deviceId = 9;
    ASSERT_TRUE(SetDeviceListFor(SignInGeneration(), own));

    // Writers of the first sign-in change nothing of the next one's.
    EXPECT_FALSE(SetNodeListsFor(signedIn, lines, lines));
    EXPECT_FALSE(SetDeviceListFor(signedIn, devices));
    EXPECT_FALSE(RemoveDeviceFor(signedIn, 9));
    g_tokenForgotten = 0;
    EXPECT_FALSE(ClearAccessTokenFor(signedIn, &ForgetStoredToken));
    EXPECT_FALSE(UpdateUserInfoFor(signedIn, [](UserInfo& u) { u.passwordSet = true; }));
    EXPECT_FALSE(SignOutFor(signedIn, &ForgetStoredToken));
    EXPECT_FALSE(CopyUserInfo().passwordSet);
    EXPECT_TRUE(GetVipNodeList().empty());
    ASSERT_EQ(1u, GetDeviceList().size());
    EXPECT_EQ(9, GetDeviceList()[0].deviceId);
    EXPECT_EQ("tok-b", CopyUserInfo().accessToken);
    EXPECT_EQ(0, g_tokenForgotten);

    // Its own writers still work.
    const unsigned now = SignInGeneration();
    EXPECT_TRUE(RemoveDeviceFor(now, 9));
    EXPECT_TRUE(ClearAccessTokenFor(now, &ForgetStoredToken));
    EXPECT_EQ("", CopyUserInfo().accessToken);
    EXPECT_EQ(1, g_tokenForgotten);
    EXPECT_TRUE(SignOutFor(now, &ForgetStoredToken));
    EXPECT_EQ(2, g_tokenForgotten);
}

// Every field of a written record derives from one number; a reader that sees
// two numbers in one copy saw a torn write.
UserInfo MakeUser(int n)
{
    UserInfo u;
    const std::string s = std::to_string(n);
    u.userNumber = s;
    u.userType = n % 2 ? "vip" : "free";
    u.email = s + "@mail.example";
    u.passwordSet = n % 2 != 0;
    u.deviceNum = n;
    u.accessToken = std::string(64 + n % 200, static_cast<char>('a' + n % 26)) + s;  // heap-sized
    u.expire = n;
    return u;
}

NodeInfoList MakeNodes(int n)
{
    NodeInfoList nodes(static_cast<size_t>(1 + n % 7));
    for (auto& node : nodes) {
        node.country_id = n;
        node.country_cn_name = std::wstring(40, L'\u9999') + std::to_wstring(n);
        node.test_ip = "127.0.0." + std::to_string(n % 250);
    }
    return nodes;
}

// A user and an advertisement whose every field derives from one number,
// each field always as long: a second write into the same record reuses its
// room, so a write that overlaps another shows as a mix of two numbers.
UserInfo RacingUser(int n)
{
    char number[16] = {};
    std::snprintf(number, sizeof(number), "%08d", n);
    UserInfo u;
    u.userNumber = number;
    u.userType = n % 2 ? "vip!" : "free";
    u.email = std::string(number) + "@mail.example";
    u.deviceNum = n;
    u.accessToken = std::string(200, static_cast<char>('a' + n % 26)) + number;
    u.expire = n;
    return u;
}

Advertisement RacingAdvertisement(int n)
{
    // Nine digits, the last eight the number's.
    const std::wstring number = std::to_wstring(100000000 + n);
    return Advertisement{L"C:\\Vexa\\cache\\" + number + L".gif", L"https://ad.example/" + number};
}

// The number a racing record was made from, or -1 for another record.
int RacingNumber(const std::string& digits)
{
    if (digits.size() != 8 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

bool SameUser(const UserInfo& a, const UserInfo& b)
{
    return a.userNumber == b.userNumber && a.userType == b.userType && a.email == b.email &&
           a.deviceNum == b.deviceNum && a.accessToken == b.accessToken && a.expire == b.expire;
}

// Several sign-ins answered at once for the same signed-out state, as a
// guest's and an account's sign-in may be, each storing through SignInFor
// alone while the windows copy: in every round exactly one stores, the
// generation moves on once, and the records hold that one's user and
// advertisement, never a mix, in every copy taken meanwhile.
TEST(ServiceRecords, OfSignInsStoringAtOnceFromOneSignedOutStateOneStoresWhole)
{
    const int kWriters = 4;
    const int kRounds = 2000;
    std::atomic<int> round(-1);
    std::atomic<unsigned> signedOut(0);
    std::atomic<int> finished(0), stored(0), winner(0);
    std::atomic<bool> stop(false);
    std::atomic<long> torn(0), reads(0);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int next = 0; next < kRounds; ++next) {
                // Made before the round starts, so the writers store together.
                const int n = next * kWriters + w + 1;
                const UserInfo user = RacingUser(n);
                const Advertisement advertisement = RacingAdvertisement(n);
                while (round.load() < next && !stop) std::this_thread::yield();
                if (stop) return;
                if (SignInFor(signedOut.load(), user, &advertisement)) {
                    ++stored;
                    winner = n;
                }
                ++finished;
            }
        });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            while (!stop) {
                const UserInfo u = CopyUserInfo();
                const int n = RacingNumber(u.userNumber);
                if (n >= 0 && !SameUser(u, RacingUser(n))) ++torn;
                const StatusInfo s = CopyStatusInfo();
                const std::string url(s.adimgUrl.begin(), s.adimgUrl.end());
                const int ad = url.size() > 8 ? RacingNumber(url.substr(url.size() - 8)) : -1;
                if (ad >= 0 && s.adImgPath != RacingAdvertisement(ad).imagePath) ++torn;
                ++reads;
            }
        });
    }
    // The copies are taken while the writers store, however slowly the
    // readers get going.
    while (reads.load() == 0) std::this_thread::yield();
    std::string failure;
    for (int r = 0; r < kRounds && failure.empty(); ++r) {
        if (!SignOutFor(SignInGeneration(), nullptr)) {
            failure = "no sign-out before round " + std::to_string(r);
            break;
        }
        const unsigned from = SignInGeneration();
        signedOut = from;
        stored = 0;
        finished = 0;
        round = r;
        while (finished.load() < kWriters) std::this_thread::yield();
        const int n = winner.load();
        if (stored.load() != 1)
            failure = std::to_string(stored.load()) + " sign-ins stored in round " + std::to_string(r);
        else if (SignInGeneration() != from + 1)
            failure = "the generation moved by " + std::to_string(SignInGeneration() - from) + " in round " +
                      std::to_string(r);
        else if (!SameUser(CopyUserInfo(), RacingUser(n)))
            failure = "the user is not the one that stored in round " + std::to_string(r);
        else if (CopyStatusInfo().adImgPath != RacingAdvertisement(n).imagePath ||
                 CopyStatusInfo().adimgUrl != RacingAdvertisement(n).link)
            failure = "the advertisement is not the one that stored in round " + std::to_string(r);
    }
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ("", failure);
    EXPECT_EQ(0, torn.load()) << "copies mixed two sign-ins";
    EXPECT_TRUE(SignOutFor(SignInGeneration(), nullptr));
}

TEST(ServiceRecords, CopiesAreWholeUnderConcurrentWriters)
{
    std::atomic<bool> stop(false);
    std::atomic<long> torn(0), reads(0);
    std::vector<std::thread> threads;
    for (int w = 0; w < 3; ++w) {
        threads.emplace_back([&, w] {
            for (int i = w; !stop; i += 3) {
                // Each writer signs in anew from the state it finds, with no
                // lock of its own: the writers keep the records whole alone
                // (a writer that lost the race to another stores nothing).
                SignInFor(SignInGeneration(), MakeUser(i), nullptr);
                SetNodeListsFor(SignInGeneration(), MakeNodes(i), {});
                StatusInfo status;
                status.winVersion = std::to_string(i);
                status.winVersionMd5 = std::string(48, 'f') + std::to_string(i);
                SetStatusInfo(status);
                SetConnected(i % 2 == 0);
            }
        });
    }
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([&] {
            while (!stop) {
                const UserInfo u = CopyUserInfo();
                if (!u.userNumber.empty()) {
                    const UserInfo expect = MakeUser(std::stoi(u.userNumber));
                    if (u.email != expect.email || u.accessToken != expect.accessToken ||
                        u.deviceNum != expect.deviceNum || u.expire != expect.expire ||
                        u.passwordSet != expect.passwordSet)
                        ++torn;
                }
                const NodeInfoList nodes = GetFreeNodeList();
                if (!nodes.empty()) {
                    const NodeInfoList expect = MakeNodes(nodes.front().country_id);
                    if (nodes.size() != expect.size()) ++torn;
                    for (const auto& node : nodes)
                        if (node.country_cn_name != expect.front().country_cn_name) ++torn;
                }
                const StatusInfo s = CopyStatusInfo();
                if (!s.winVersion.empty() && s.winVersionMd5 != std::string(48, 'f') + s.winVersion) ++torn;
                IsConnected();
                ++reads;
            }
        });
    }
    // At least 1.5 s of races, and on a busy machine as long as the readers
    // need for their first hundred copies.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    vexatest::MustHappen enoughReads;
    while (reads.load() <= 100 && !enoughReads.Over()) Sleep(enoughReads.Slice(50));
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_GT(reads.load(), 100);
}

}  // namespace
