// The service that carries the sign-in request (the base's sign-in method).
public class SignInService : BaseService
{
}
