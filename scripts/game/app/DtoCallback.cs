// A completion callback of a request record.
public delegate void DtoCallback(BaseDto record);
