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
