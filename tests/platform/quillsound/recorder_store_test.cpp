// The whole way of a recording: ALSA's file device, the recorder dialog, the converter, and the
// server's file-transfer object storing the block as record "R<id>" of the media file in the
// store of a private server.
#include "recorder_fixture.h"

#include "bean_client.h"
#include "testserver/test_server.h"

#include <com/bstr.h>
#include <com/classes.h>
#include <server/admin_objects.h>

namespace quillsound::test {
namespace {

using quill::com::Bstr;
using quill::com::ComPtr;
using quill::testing::TestServer;

// The session the sender uses: what the client-server library holds for its file transfers.
std::string g_context;

ComPtr<IWXVFileTransfer> Connected()
{
    ComPtr<IWXVFileTransfer> transfer;
    if (FAILED(quill::com::CreateByProgId(kFileTransferProgId, transfer.put()))) return {};
    const auto& c = TestServer::Shared().config();
    if (FAILED(transfer->Connect(Bstr(g_context), Bstr("32"), Bstr(c.fileTransferAccount), Bstr(c.fileTransferPassword),
                                 Bstr("127.0.0.1"))))
        return {};
    return transfer;
}

int TransferSender(const char* blockFile, const char* mmfs, int mediaType, int recordId)
{
    ComPtr<IWXVFileTransfer> transfer = Connected();
    if (!transfer) return 60;
    LONG type = mediaType == 15 ? 2 : 1;
    return FAILED(transfer->SendMMFSRecord(Bstr(g_context), Bstr(""), Bstr(blockFile), Bstr(mmfs), recordId, type, 2))
               ? 60
               : 0;
}

// The shared server starts before any test: a test's fixture points TMPDIR at a folder that it
// removes afterwards, and a server made under it could no longer be stopped (its slapd would
// outlive the run, holding whatever descriptors it inherited).
class SharedServer : public ::testing::Environment {
public:
    void SetUp() override { TestServer::Shared(); }
};
const auto* const g_sharedServer = ::testing::AddGlobalTestEnvironment(new SharedServer);

TEST_F(Recorder, ARecordingReachesTheServersMediaFileAsItsRecord) {
    TestServer& server = TestServer::Shared();
    ASSERT_TRUE(server.running()) << server.failure();
    quill::testing::BeanClient bean;
    const auto& admin = server.admin();
    ASSERT_EQ(bean.Login(admin.mailbox, admin.location, admin.password), S_OK);
    g_context = bean.Context();
    Quillsound_SetRecordSender(TransferSender);

    auto input = MakeInput(dir_ / "prompt.wav", dir_ / "prompt.raw");
    WriteAlsaDevices(dir_, dir_ / "prompt.raw", dir_ / "played.raw");
    SetDevices("quillmic", "quillspeaker");
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::ClickDlgButton(dialog, IdRecord);
        WaitFor(dialog, "Recording... ", 2.1);
        win::test::ClickDlgButton(dialog, IdStop);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_EQ(Quillsound_RecordVoice(31, 14, "d:\\mmfs\\recorder", "127.0.0.1", admin.mailbox.c_str(), "1$x",
                                     admin.mailbox.c_str(), 1),
              QUILLSOUND_OK);

    // Fetched back from the store, the record is the voice block of what the device delivered.
    ComPtr<IWXVFileTransfer> transfer = Connected();
    ASSERT_TRUE(transfer);
    fs::path back = dir_ / "R31.back";
    ASSERT_EQ(transfer->ReceiveFile(Bstr(g_context), Bstr(""), Bstr("d:\\mmfs\\recorder\\R31"), Bstr(back.string())), S_OK);
    std::ifstream in(back, std::ios::binary);
    quillconv::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    quillconv::VoiceBlock block;
    ASSERT_TRUE(quillconv::ReadVoiceBlock(bytes, block));
    auto decoded = quillconv::DecodeVoice(block);
    ASSERT_GE(decoded.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_LE(std::abs(decoded[i] - input[i]), std::abs(input[i]) / 16 + 24) << "sample " << i;
}

}  // namespace
}  // namespace quillsound::test
