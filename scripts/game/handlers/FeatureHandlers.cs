// The feature modules' response handlers, registered at start-up after the
// application manager's own three. Each module literal is the one its requests
// set; the catalogue-refresh and daily modules answer through the catalogue and
// the idle handler.
using System;
using G = GameProtocolTable;

public static class FeatureHandlers
{
    // Module literal and handler type, in registration order.
    public static readonly object[] Catalogue = {
        G.M15, typeof(LoginResponseHandler),
        G.M30, typeof(UserResponseHandler),
        G.StatePushModule, typeof(StatePushResponseHandler),
        G.M20, typeof(WorldResponseHandler),
        G.M19, typeof(NoticePushResponseHandler),
        G.M13, typeof(PetPairResponseHandler),
        G.ItemGroupModule, typeof(ItemGroupResponseHandler),
        G.M05, typeof(BagResponseHandler),
        G.ItemGroupPushModule, typeof(ItemGroupPushResponseHandler),
        G.SceneActionModule, typeof(SceneActionResponseHandler),
        G.UserCardModule, typeof(UserCardResponseHandler),
        G.M10, typeof(RelationResponseHandler),
        G.M08, typeof(VoiceMessageResponseHandler),
        G.M07, typeof(PetBirthResponseHandler),
        G.M17, typeof(MiniGameResponseHandler),
        G.M25, typeof(StageStateResponseHandler),
        G.M23, typeof(RecordCacheResponseHandler),
        G.M12, typeof(PlayStateResponseHandler),
        G.M11, typeof(EventStateResponseHandler),
        G.M06, typeof(CatalogPanelResponseHandler),
        G.M24, typeof(RaceResponseHandler),
        G.M14, typeof(PetInfoResponseHandler),
        G.M16, typeof(UserItemsResponseHandler),
        G.M27, typeof(TaskResponseHandler),
        G.M01, typeof(AchievementResponseHandler),
        G.M18, typeof(IdleResponseHandler),
        G.M31, typeof(TableDataResponseHandler),
        G.M04, typeof(LogOnlyResponseHandler),
        G.M21, typeof(CallbackOnlyResponseHandler),
        G.M26, typeof(ObjectPositionResponseHandler),
        G.M28, typeof(TradeResponseHandler),
        G.M29, typeof(PurchaseResponseHandler),
        G.M09, typeof(ShopListResponseHandler),
        G.M02, typeof(CatalogResponseHandler),
        G.M03, typeof(CatalogResponseHandler),
        G.M22, typeof(IdleResponseHandler),
    };

    public static void RegisterAll(ResponseHandlerRegistry registry)
    {
        for (int i = 0; i < Catalogue.Length; i += 2)
            registry.Register((string)Catalogue[i], (Type)Catalogue[i + 1]);
    }
}
