// The base of every request service: it reaches the manager through the registry
// that created it and ends every request method with one of two sends, over HTTP
// or over the socket. It also carries the sign-in and payment requests.
public class BaseService : IRegistryService
{
    ServiceRegistry container;

    public virtual void SetContainer(ServiceRegistry registry) { container = registry; }

    void IRegistryService.SetRegistry(ServiceRegistry registry) { SetContainer(registry); }

    public ServiceRegistry Container { get { return container; } }
    public AppManager App { get { return (AppManager)container.Owner; } }
    public DtoFactory Dtos { get { return App.Dtos; } }

    public void SendRequest(BaseDto record) { App.PostRequest(record); }

    public bool SendSocketRequest(BaseDto record) { return App.PostSocketRequest(record); }

    // The feature requests: a null text is one the record type carries itself.
    protected void SendFeature(BaseDto record, string module, string action)
    {
        SetTexts(record, module, action);
        SendRequest(record);
    }

    // Dropped, not queued, while the manager waits for a reply.
    protected void SendFeatureWhenIdle(BaseDto record, string module, string action)
    {
        SetTexts(record, module, action);
        if (!App.Waiting)
            SendRequest(record);
    }

    protected void PostThrottled(BaseDto record, string module, string action)
    {
        SetTexts(record, module, action);
        ShopListManager.Instance.Post(record, this);
    }

    static void SetTexts(BaseDto record, string module, string action)
    {
        if (module != null)
            record.ModuleName = module;
        if (action != null)
            record.ActionName = action;
    }

    // Exactly the type: a record of a derived or other type is refused before anything is sent.
    protected static T RequireType<T>(BaseDto record) where T : BaseDto
    {
        if (record == null || record.GetType() != typeof(T))
            throw new System.InvalidCastException(typeof(T).Name + " needed, not " + (record == null ? "none" : record.GetType().Name));
        return (T)record;
    }

    // Any other record kind fails with an invalid cast before anything is sent.
    public void SignIn(BaseDto record)
    {
        var signIn = (DeviceSignInDto)record;
        signIn.ModuleName = GameProtocolTable.SignInModule;
        signIn.ActionName = GameProtocolTable.SignInAction;
        SendRequest(signIn);
    }

    // The payment requests, numbered in the order of the purchase flow; the record's
    // module is the payment module of PaymentDto itself.
    public void SendPayment1()
    {
        var record = Dtos.Create<PaymentDto>();
        SendPayment(record, GameProtocolTable.ErrorStatus);
    }

    public void SendPayment2(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction2); }
    public void SendPayment3(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction2); }
    public void SendPayment4(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction4); }
    public void SendPayment5(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction1); }
    public void SendPayment6(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction5); }
    public void SendPayment7(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction5); }

    public void SendPayment8(PaymentDto record)
    {
        record.OrderText = GameProtocolTable.PaymentAction6;
        SendPayment(record, GameProtocolTable.PaymentAction5);
    }

    public void SendPayment9(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction3); }
    public void SendPayment10(PaymentDto record) { SendPayment(record, GameProtocolTable.PaymentAction6); }

    void SendPayment(PaymentDto record, string action)
    {
        record.ActionName = action;
        SendRequest(record);
    }
}
