/*
 * Drives the stream manager through its exported functions as a browser would. ManagerTest starts
 * a fresh manager for each test and, after shutting it down, checks that no streams, users or
 * callbacks are left. Element sends requests under its own address as the handle, and Notify
 * records what comes back under a mutex.
 */
#include "common/host.h"

ManagerTest::ManagerTest()
{
    Restart();
}

ManagerTest::~ManagerTest()
{
    vStrmMgr_Uninit();
    EXPECT_EQ(desktop::OpenStreams(), 0u);
    EXPECT_EQ(desktop::StreamMiddlewareUsers(), 0);
    EXPECT_EQ(desktop::RegisteredTelevisionCallbacks(), 0u);
}

void ManagerTest::Restart(const ZEP_STRM_MGR_INIT_T& init)
{
    // Shuts the running manager down first, so a test can restart it with other settings.
    vStrmMgr_Uninit();
    EXPECT_EQ(vStrmMgr_Init(&init), 0);
}

Element::Element(_PLAYBACK_TYPE_E type)
{
    plugin.u4WindowId = stream.u4WindowId = kWindow;
    // The manager holds this address as handle and as callback tag, and the stream request points
    // to param inside the object. An Element must therefore stay where it is.
    plugin.hPlugin = stream.hPlugin = this;
    plugin.ePluginType = PLUGIN_TYPE_HUV;
    stream.pcUrl = "http://media.example/film";
    stream.ePlayerType = param.eProtocol = type;
    stream.ptPlaybackParam = &param;
    stream.pfnBackendNotify = Notify;
    stream.pvBackendTag = this;
}

Element::~Element()
{
    // Runs even if the test already destroyed the element, so a repeated destroy must answer 1
    // too.
    Destroy();
}

void Element::Open()
{
    // Cleared before the call, as notifications may arrive while it is still running.
    m_destroyed = false;
    vStrmMgr_InitStream(&plugin, &stream);
}

void Element::OpenAndPlay()
{
    Open();
    EXPECT_EQ(vStrmMgr_Play(this), MGR_STATUS_QUEUED);
    // The order matters: the worker must have run the play request before waiting for the events
    // it causes makes sense.
    AwaitWorker();
    desktop::AwaitEvents();
}

void Element::Seek(double seconds)
{
    const PLUGIN_SEEK_T seek {this, seconds};
    EXPECT_EQ(vStrmMgr_Seek(&seek), MGR_STATUS_QUEUED);
}

void Element::Destroy()
{
    const PLUGIN_DESTROY_PLUGIN_T destroy {plugin.u4WindowId, this, false};
    EXPECT_EQ(vStrmMgr_DestroyPlugin(&destroy), 1);
    // Set after the call returns, so notifications during the tear-down are still allowed.
    m_destroyed = true;
}

std::function<bool()> Element::WriteNothing()
{
    struct Watched : UVAWriteDataEvent {
        using UVAWriteDataEvent::UVAWriteDataEvent;
        ~Watched() override { *deleted = true; }

        // Shared with the returned function, so the flag can be read after the event is gone.
        std::shared_ptr<std::atomic<bool>> deleted = std::make_shared<std::atomic<bool>>(false);
    };
    auto* event = new Watched(UVAWriteDataEvent::NO_ID);
    // Taken before the write is sent, because the worker may delete the event at any moment after
    // that.
    const auto isDeleted = [deleted = event->deleted] { return deleted->load(); };
    const PLUGIN_WRITEDATA_T write {this, event, 0, WRITE_DATA_OK};
    vStrmMgr_WriteData(&write);
    return isDeleted;
}

// Whatever the player, all that comes of such a write is that the worker deletes its event.
void Element::AwaitWorker()
{
    EXPECT_TRUE(Eventually(WriteNothing())) << "the worker is stuck";
}

std::vector<CHUV_NFY_TYPE_T> Element::Codes() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<CHUV_NFY_TYPE_T> codes;
    for (const auto& notification : m_notifications)
        codes.push_back(notification.first);
    return codes;
}

std::vector<_PLAYBACK_NTF_DATA_T> Element::Received(CHUV_NFY_TYPE_T code) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<_PLAYBACK_NTF_DATA_T> records;
    for (const auto& notification : m_notifications) {
        if (notification.first == code)
            records.push_back(notification.second);
    }
    return records;
}

bool Element::EventuallyReceived(CHUV_NFY_TYPE_T code, size_t times) const
{
    // Takes the lock anew for each check, so Notify can add records in between.
    return Eventually([&] { return Received(code).size() >= times; });
}

void Element::ForgetNotifications()
{
    const std::lock_guard lock(m_mutex);
    // The components stay owned by m_components, so pointers from forgotten records remain valid.
    m_notifications.clear();
}

void Element::Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data)
{
    auto* self = static_cast<Element*>(tag);
    {
        const std::lock_guard lock(self->m_mutex);
        self->m_notifications.emplace_back(code, data ? *data : _PLAYBACK_NTF_DATA_T {});
        // Takes ownership of the added track's component, which is deleted with the Element.
        if (code == CHUV_NFY_TRACK_ADDED && data)
            self->m_components.emplace_back(data->uData.tComponent.pComponent);
    }
    // Called without the lock, so the hook may use Codes() or Received() without a deadlock.
    if (self->onNotify)
        self->onNotify(code);
    EXPECT_FALSE(self->m_destroyed) << "notification " << code << " after the destroy";
}
